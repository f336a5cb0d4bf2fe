// The PC keyboard's extended codes: a key without a character reaches the
// game as two bytes, 0 and its code. The window and the browser map their
// keys to them (display/backends/shared/key_map.cpp), the headless
// runner's key scripts name them (display/backends/headless/key_script.cpp).
#pragma once

namespace pc_key_code {

constexpr int home = 71;
constexpr int up = 72;
constexpr int page_up = 73;
constexpr int left = 75;
constexpr int right = 77;
constexpr int end = 79;
constexpr int down = 80;
constexpr int page_down = 81;
constexpr int insert = 82;
constexpr int del = 83;
constexpr int f1 = 59;
constexpr int f2 = 60;
constexpr int f3 = 61;
constexpr int f4 = 62;
constexpr int f5 = 63;
constexpr int f6 = 64;
constexpr int f7 = 65;
constexpr int f8 = 66;
constexpr int f9 = 67;
constexpr int f10 = 68;

}  // namespace pc_key_code
