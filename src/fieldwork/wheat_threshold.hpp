#pragma once
// The progress of the wheat tasks: each stalk sprayed or cut adds 0.02 to a single-precision
// total, and the task is done at 13.823999 (one step of single precision below 13.824). The
// 692nd stalk's total (about 13.840127) reaches it; the 691st's (about 13.820127) does not.
namespace wheat {
inline constexpr float kStalkStep = 0.02f;
inline constexpr float kCompletion = 13.823999f;
} // namespace wheat
