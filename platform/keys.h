#pragma once

namespace quelvor::key {

// Key codes as Console::readKey returns them: an ordinary key is its character
// code (1 to 255), an extended key its PC scan code times 256.
inline constexpr int backspace = 8;
inline constexpr int tab = 9;
inline constexpr int enter = 13;
inline constexpr int esc = 27;
inline constexpr int f1 = 0x3B00;
inline constexpr int f2 = 0x3C00;
inline constexpr int f3 = 0x3D00;
inline constexpr int f4 = 0x3E00;
inline constexpr int f5 = 0x3F00;
inline constexpr int f6 = 0x4000;
inline constexpr int f7 = 0x4100;
inline constexpr int f8 = 0x4200;
inline constexpr int f9 = 0x4300;
inline constexpr int f10 = 0x4400;
inline constexpr int home = 0x4700;
inline constexpr int up = 0x4800;
inline constexpr int pageUp = 0x4900;
inline constexpr int left = 0x4B00;
inline constexpr int right = 0x4D00;
inline constexpr int end = 0x4F00;
inline constexpr int down = 0x5000;
inline constexpr int pageDown = 0x5100;
inline constexpr int ins = 0x5200;
inline constexpr int del = 0x5300;
inline constexpr int ctrlLeft = 0x7300;
inline constexpr int ctrlRight = 0x7400;
inline constexpr int ctrlEnd = 0x7500;
inline constexpr int ctrlPageDown = 0x7600;
inline constexpr int ctrlHome = 0x7700;
inline constexpr int ctrlPageUp = 0x8400;
inline constexpr int f11 = 0x8500;
inline constexpr int f12 = 0x8600;
inline constexpr int ctrlUp = 0x8D00;
inline constexpr int ctrlDown = 0x9100;

// Function key n (1..12).
constexpr int function(int n) { return n <= 10 ? f1 + (n - 1) * 256 : f11 + (n - 11) * 256; }

// True when the code is an extended key (scan code times 256).
constexpr bool isExtended(int code) { return code >= 256; }

}  // namespace quelvor::key
