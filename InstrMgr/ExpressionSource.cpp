/*
 * Keeps the one installed ExpressionSource and guards the calls into it. The free functions check
 * the index and that the needed function is set before calling, so a source's own functions can
 * take a valid index for granted. The built-in source reads its texts from string resources, once,
 * when they are first needed.
 */
#include "InstrMgr/ExpressionSource.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <utility>
#include <vector>

#include "draw/DrawSettings.h"
#include "draw/FontSpec.h"
#include "foundation/ResString.h"
#include "items/ExpressionDefRecord.h"

namespace {

constexpr UINT kBuiltInTexts = 3900;
constexpr int kBuiltInCount = 32;
constexpr int16_t kBuiltInSize = 12;

// The built-in texts that exist (an empty string is skipped), in order.
const std::vector<std::string>& BuiltInTexts()
{
    static const std::vector<std::string> texts = [] {
        std::vector<std::string> list;
        for (int i = 0; i < kBuiltInCount; ++i) {
            const char* text = LoadCachedString(kBuiltInTexts + static_cast<UINT>(i));
            // Skipping closes the gap: if the second string is empty, the third gets index 1, so
            // an index is not an offset from kBuiltInTexts.
            if (text != nullptr && *text != '\0')
                list.emplace_back(text);
        }
        return list;
    }();
    return texts;
}

ExpressionSource& Source()
{
    // Built on first use, so the built-in entries are in place whichever function is called first.
    static ExpressionSource source = BuiltInExpressions();
    return source;
}

} // namespace

ExpressionSource BuiltInExpressions()
{
    ExpressionSource source;
    source.count = [] { return static_cast<int>(BuiltInTexts().size()); };
    source.name = [](int index) { return BuiltInTexts()[static_cast<size_t>(index)]; };
    source.entry = [](int index, uint8_t* record) {
        // Clearing the record first leaves every field but font and text at zero, the playback
        // kind included.
        std::memset(record, 0, ExpressionDefRecord::kSize);
        const FontSpec font { GetDefaultFonts().text.face, kBuiltInSize, 0, 0 };
        font.Store(record + ExpressionDefRecord::kFont);
        // Text beyond kTextMax characters is cut, with the last byte kept for the closing zero.
        std::snprintf(reinterpret_cast<char*>(record + ExpressionDefRecord::kText), ExpressionDefRecord::kTextMax + 1,
                      "%s", BuiltInTexts()[static_cast<size_t>(index)].c_str());
        return true;
    };
    return source;
}

bool GetExpressionEntry(int index, uint8_t* record)
{
    if (record == nullptr || index < 0 || index >= GetExpressionCount() || !Source().entry)
        return false;
    return Source().entry(index, record);
}

ExpressionSource SetExpressionSource(ExpressionSource source)
{
    // The old source is handed back so that the caller can restore it later.
    return std::exchange(Source(), std::move(source));
}

const ExpressionSource& GetExpressionSource()
{
    return Source();
}

int GetExpressionCount()
{
    // A missing count function or a negative count reads as an empty library.
    return Source().count ? std::max(0, Source().count()) : 0;
}

std::string GetExpressionName(int index)
{
    if (index < 0 || index >= GetExpressionCount() || !Source().name)
        return std::string();
    return Source().name(index);
}
