// Fuzz target: the stored XML records (quest lists, advertisement cooldowns) as a player's
// disk may hold them. Every reader path runs on every element; the value parsers must round
// trip whatever they accept, and the writer must produce what the reader reads back.
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "engine/core/Exceptions.h"
#include "engine/platform/XmlDocumentReader.h"
#include "engine/platform/XmlDocumentWriter.h"
#include "engine/platform/XmlText.h"

namespace FuzzTypes {
enum class Mode { Any = 0, Deathmatch = 1, BattleRoyale = 2 };
// The parameter is unnamed because only its type counts: it picks this table for Mode, and the
// value passed is ignored.
constexpr auto EnumNames(Mode) {
    return std::array{std::pair{Mode::Any, "Any"}, std::pair{Mode::Deathmatch, "Deathmatch"},
                      std::pair{Mode::BattleRoyale, "BattleRoyale"}};
}
}  // namespace FuzzTypes

namespace {

using namespace Engine;

void Check(bool condition) {
    // Aborts instead of throwing, so no DataError handler here can mistake a failed check for a
    // refused document.
    if (!condition) std::abort();
}

void RoundTripValues(std::string_view text) {
    const TimeZone zone = TimeZone::Fixed(180);
    float f;
    if (XmlText::ParseFloat(text, f)) {
        float back;
        Check(XmlText::ParseFloat(XmlText::FormatFloatShortest(f), back));
        // NaN never equals itself, so it is only required to stay NaN. Other values are compared
        // by bits, because == would let -0.0 come back as 0.0.
        Check(std::isnan(f) ? std::isnan(back) : std::bit_cast<uint32_t>(f) == std::bit_cast<uint32_t>(back));
    }
    DateTime d;
    if (XmlText::ParseDateTime(text, zone, d)) {
        DateTime back;
        Check(XmlText::ParseDateTime(XmlText::FormatDateTime(d), zone, back));
        Check(back.Ticks() == d.Ticks() && back.OffsetMinutes() == d.OffsetMinutes());
    }
    int i;
    if (XmlText::ParseInt(text, i)) {
        int back;
        // The && order matters: back has no value until the parse succeeds.
        Check(XmlText::ParseInt(XmlText::FormatInt(i), back) && back == i);
    }
    FuzzTypes::Mode m;
    if (XmlText::ParseEnum(text, m)) Check(XmlText::ParseEnum(XmlText::FormatEnum(m), m));
}

// Looks up each child by name through its parent and tries its value as every type, then descends.
// The root has depth 0 and the test is depth < 64, so elements down to depth 64 are walked, which
// bounds the recursion.
void Walk(const XmlElementReader& element, int depth) {
    (void)element.Name();
    (void)element.XsiType();
    (void)element.Path();
    RoundTripValues(element.Text());
    for (const auto& child : element.Children()) {
        const std::string name(child.Name());
        std::string text;
        float f;
        int i;
        bool b;
        DateTime d;
        FuzzTypes::Mode m;
        element.ReadText(name, text);
        // Each typed read has its own try, so a value refused as a float is still tried as the
        // other types.
        try { element.ReadFloat(name, f); } catch (const DataError&) {}
        try { element.ReadInt(name, i); } catch (const DataError&) {}
        try { element.ReadBool(name, b); } catch (const DataError&) {}
        try { element.ReadDateTime(name, d); } catch (const DataError&) {}
        try { element.ReadEnum(name, m); } catch (const DataError&) {}
        if (depth < 64) Walk(child, depth + 1);
    }
}

// Printable text survives a write and a read unchanged.
void RoundTripText(std::string_view text) {
    // Markup characters such as < and & lie inside this range, so the writer has to escape them.
    // Bytes from 0x80 up are turned away whether char is signed (negative, below 0x20) or unsigned
    // (above 0x7e).
    for (char c : text)
        if (c < 0x20 || c > 0x7e) return;
    XmlDocumentWriter writer("ArrayOfDailyQuest");
    writer.Root().AddElement("DailyQuest").SetXsiType("ShotQuest").AddText("Name", text);
    // No handler surrounds this call, so a DataError about the writer's own output ends the run as
    // a failure.
    const XmlDocumentReader reader(writer.ToString(), "fuzz");
    const auto quests = reader.Root().Children("DailyQuest");
    Check(quests.size() == 1 && quests[0].XsiType() == "ShotQuest");
    std::string back;
    Check(quests[0].ReadText("Name", back) && back == text);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    RoundTripValues(bytes);
    // Only the first 256 bytes need to be printable, and a shorter input is taken whole.
    RoundTripText(bytes.substr(0, 256));
    try {
        const XmlDocumentReader reader(bytes, "fuzz");
        Walk(reader.Root(), 0);
    } catch (const DataError&) {
        // Refusing a malformed document is the expected outcome for most inputs.
    }
    return 0;
}
