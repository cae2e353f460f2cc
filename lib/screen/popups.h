#pragma once

// Pop-ups that inkey opens by itself: Ctrl+K the calculator, Ctrl+R the
// calendar. Each saves and restores what it covers and the cursor.
void calcul();
void calendar();
