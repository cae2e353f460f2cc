// Month names.
#include "support/dates.h"

// Turns a month number into its display name. The two tables run in parallel, twelve months and
// then the fallback text in slot 12, and monthlang picks between them on each call.
int monthlang = 0;

static const char* const russian[13] = {
    " Январь", " Февраль", " Март",     " Апрель",  " Май",    " Июнь",   " Июль",
    " Август", " Сентябрь", " Октябрь", " Ноябрь", " Декабрь", "Invalid"};

// Written with the Latin letter i.
static const char* const ukrainian[13] = {
    " Сiчень",  " Лютий",    " Березень", " Квiтень",  " Травень", " Червень", " Липень",
    " Серпень", " Вересень", " Жовтень",  " Листопад", " Грудень", "Invalid"};

const char* monthname(int month) {
  const char* const* t = monthlang ? ukrainian : russian;
  return month >= 1 && month <= 12 ? t[month - 1] : t[12];
}
