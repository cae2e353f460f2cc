#pragma once
// File names the programs derive and the temporary names beside them.
#include <string>

// The argument cut at the first "." of its last path component, plus ext
// (".txt", ".dbf"): ../data/clients.dbf gives ../data/clients.txt.
std::string derived_name(const std::string& arg, const char* ext);

// A name in the directory of target for a file that becomes target when
// it is complete: the last component, "~", the program and its process
// number, and ext. Such a file left by a killed run is never one of ours.
std::string temp_beside(const std::string& target, const char* ext);

// True when the two names lead to the same file; for a name that does not
// exist, when its directory is the same and its last component differs
// only in letter case.
bool same_file(const std::string& a, const std::string& b);

// Ends the run (fatal exit, "<program> - Ошибка создания файла <target>"
// and the system's code) when no file can be made in target's directory.
void check_can_create(const std::string& target);

// Renames from to to, replacing to; the fatal exit with the system's code
// when that fails.
void rename_over(const std::string& from, const std::string& to);
