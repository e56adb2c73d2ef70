// Results of the game's operations: 0 for success, a negative value for failure.
#pragma once

constexpr int S_OK = 0;
constexpr int E_FAIL = static_cast<int>(0x80004005u);
inline bool FAILED(int result) { return result < 0; }
inline bool SUCCEEDED(int result) { return result >= 0; }
