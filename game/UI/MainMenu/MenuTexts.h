#pragma once
#include <string>
#include <string_view>

namespace Development::UI::MenuTexts {

// The soft balance: the number up to 99999999, then millions with at most one decimal and "M"
// (123456789 is "123.5M"). The point is the decimal separator on every machine.
std::string SoftBalance(int balance);
// The hard balance: the number up to 999, "1.2K" (tenths cut) up to 9999, "12K" up to 999999,
// and "-1" from a million on.
std::string HardBalance(int balance);
// A quest's progress "2.5/5": the current value cut (not rounded) to one decimal, so 49.95 of 50
// never reads as done; no decimal for whole numbers.
std::string QuestProgress(float current, float target);
// "owned/total".
std::string Count(int owned, int total);
// True for a text that is empty or only white space, the no-break spaces included.
bool IsBlank(std::string_view text);

}  // namespace Development::UI::MenuTexts
