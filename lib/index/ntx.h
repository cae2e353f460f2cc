#pragma once
// The index engine as the table engine sees it: the descriptors of open
// indexes and the calls the table engine makes. An area's indexes form a
// chain from AreaSlot::first; AreaSlot::ctrl is the controlling one. A
// placeholder descriptor ("Fikt_area", handle -1) has no file and makes
// navigation run in record order.
#include <cstdint>

#include "support/arrays.h"
#include "support/dstr.h"

// One level of the path from the root to the current entry.
struct Uzel {
  std::int16_t n;    // keys in the page held
  std::int16_t pos;  // position in that page, from 0
  char* page;        // 1024-byte page buffer
  Uzel* down;
  Uzel* up;
};

// One open index.
struct Ntobl {
  int handle;                  // index file; -1 for a placeholder
  Dstr name;                   // file name up to its ".", or "Fikt_area"
  Dstr key;                    // key of the record last loaded
  Marr parts;                  // the key expression split at "+"
  unsigned char header[286];   // bytes 0-285 of the file
  char* entry;                 // current entry, inside node->page
  Uzel* node;                  // node holding the current position
  Ntobl* next;
};

// Opening and closing (the current area's chain).
const char* Ntxuse(const char* file, const char* expr);  // the index name, or null
void Ntxfikt();
int ntxclose(const char* name);  // 0 closed; 1 not found or header not written
const char* Ntxexpr();           // key expression of the controlling index, or null

// Navigation: index order when the controlling index has a file, record
// order otherwise (Dbftop, Dbfbottom, Dbfskip of the table engine).
std::int32_t Ntxtop();
std::int32_t Ntxbottom();
void Ntxskip(int direction);
int Ntxfind(const char* text, int load);
void Ntxgorec(const char* key, std::int32_t recno);

// Keys of the controlling index.
char* Ntxkey();  // key of the loaded record, into the descriptor's key buffer
void Ikey_add();
void Ikey_change(const char* oldkey, const char* newkey);

// Builds the index file from the current area (handle -1: creates it).
void Ntxrebuild(const char* expr, const char* name, int fill, int handle);
