#pragma once
// Video memory: the 80x25 text screen as DOS had it. Cell (row, col) is at
// byte offset row*160 + col*2: the CP866 character, then the attribute
// (bits 0-2 foreground, bit 3 bright, bits 4-6 background, bit 7 blink).
// Every write is clipped: a cell or offset outside the screen is ignored,
// a read outside gives 0.

inline constexpr int kScreenRows = 25;
inline constexpr int kScreenCols = 80;
inline constexpr int kVideoBytes = kScreenRows * kScreenCols * 2;

void vid_put(int row, int col, unsigned char ch, unsigned char attr);
void vid_putch(int row, int col, unsigned char ch);
void vid_putattr(int row, int col, unsigned char attr);
unsigned char vid_ch(int row, int col);
unsigned char vid_attr(int row, int col);

// Byte access by offset 0..3999, for code that walks the buffer.
void vid_poke(int offset, unsigned char b);
unsigned char vid_peek(int offset);

// The whole buffer, read-only (kVideoBytes bytes).
const unsigned char* vid_bytes();

// Hardware cursor: position, visibility, and shape (block for insert
// mode, underline otherwise).
void vid_cursor(int row, int col, bool visible, bool block);

// Show changes on the terminal: vid_sync at most about 25 times a second
// (cheap to call often), vid_flush at once.
void vid_sync();
void vid_flush();

// Monochrome adapter flag. A terminal is always colour; tests may set it.
bool vid_monochrome();
void vid_set_monochrome(bool mono);
