#pragma once
// What the browse lists, the query form and the card share.
#include <cstdint>

#include "form/lists.h"
#include "screen/dialogutil.h"
#include "screen/editstate.h"
#include "screen/screen.h"

// Colours of the lists.
inline constexpr const char* kListFrame = "Б/С+";    // frame, title, cleared rows
inline constexpr const char* kListHeads = "Ж/С+";
inline constexpr const char* kListRow = "Б/С";
inline constexpr const char* kListHigh = "К/Б";
inline constexpr const char* kListMsg = "Б/Ч+";
inline constexpr const char* kCardBox = "С/Б";       // card and query box, captions
inline constexpr const char* kCardValue = "Ч/Б";
inline constexpr const char* kCardEdit = "Ч/Б,Ч/Г";
inline constexpr const char* kListHint =
    " ENTER-выбор ; F8-поиск ; F6-новая запись ; ESC/SHIFT+F10-выход без выбора ";

// An optional text argument: null, empty or "0" stands for none.
inline bool lv_none(const char* s) { return !s || !*s || (s[0] == '0' && !s[1]); }

inline constexpr int kMaxRows = 25;  // list rows never exceed the screen

// What a list puts back when it ends: row 24, the colour string and the
// form mode (a list runs in view mode, whatever the form was doing). The
// cursor is hidden meanwhile.
struct ListScope {
  SavedColours colours;
  FormMode mode = Formmode;
  SavedBlock row24 = saves(24, 0, 24, 79);
  ListScope() {
    Formmode = FM_VIEW;
    curset(25, 0);
  }
  ~ListScope() {
    rests(row24);
    colours.restore();
    Formmode = mode;
  }
  ListScope(const ListScope&) = delete;
  ListScope& operator=(const ListScope&) = delete;
};

// One running list. Rows lie on screen rows m + 1 .. m + R.
struct ListView {
  int top, left, bottom, right;
  int m, R;
  std::int32_t count;     // records counted for the geometry
  Marr fields;            // owned
  Marr heads;             // owned; null without headers
  int nheads;             // headers drawn
  int numw;               // row-number width, 0 without the column
  int cut;                // each value cut to this width; -1 uncut
  int row;                // highlighted row; 0 while no record is shown
  std::int32_t num;       // row number of the current record
  bool attop, atend;      // the first (last) record is on the screen
  const char* title;      // null without
  SavedBlock under;       // the screen under the box
  SavedBlock msgunder;    // the status row under a message of the list
};

// Splits a "+" list and a ";" list ("0" or null: none) into v.fields and
// v.heads; computes the box (bottom shrinks to count, at most 22).
void lv_setup(ListView& v, int top, int left, int bottom, int right, const char* fields, const char* headers);
void lv_geometry(ListView& v, int headers);
void lv_box(ListView& v);  // saves the screen under it and draws it
void lv_free(ListView& v, int keep);

// Draws row r of the loaded record, highlighted or not.
void lv_row(ListView& v, int r, bool high);
// Draws the page from the loaded record as row 1 and highlights row hl
// (or the last drawn), making its record current.
void lv_page(ListView& v, int hl);
void lv_clear_rows(ListView& v, int from);
// One matching record on in direction dir; false (back where it was) at
// the end. v.num follows every record passed.
bool lv_step(ListView& v, int dir);
// The first matching record of the table, number 1; false when none.
bool lv_gotop(ListView& v);
// Steps back from the loaded record while the page can hold more before
// it: the highlight row of the loaded record once the page starts there.
int lv_backfill(ListView& v, int wanted);
// The loaded record is the first of the list.
bool lv_isfirst();

// The first page for a match loaded that is to stand in the first row
// (filled from before it when fewer records follow than rows), and for a
// match when all records fit (its row counted from the top).
void lv_fill_page(ListView& v);
void lv_page_from_top(ListView& v, std::int32_t match);
// F8 and F6 of the lists; lv_newcard is false when the table is left
// without records. hint: show the list hint line again.
void lv_query(ListView& v, bool hint);
bool lv_newcard(ListView& v, bool hint);

// The moving keys: 1 Down, 2 Up, 3 PgDn, 4 PgUp for the last key, else 0;
// lv_move does the move (the tone on an empty list).
int lv_movekey();
void lv_move(ListView& v, int what);

// A status-row message of the list, taken away before the next key.
void lv_message(ListView& v, const char* text);
void lv_unmessage(ListView& v);

// Box of the query form and the card: n rows of captions capw wide and
// values up to flen long, centred in 1, 1, 21, 78.
struct CardBox {
  int top, left, bottom, right;
  int vis;   // rows shown at once
  int col;   // value column
  int valw;  // value column width
  int mark;  // column of the scroll marks
};
CardBox card_geometry(int n, int capw, int flen);
// Pads every text to the longest one; returns that length.
int pad_longest(Marr a);
// The scroll marks of a card box with rows first.. of n shown.
void card_marks(const CardBox& b, int first, int n);
