#pragma once
// Test pictures: a document's first page laid out at a zoom and saved as a PNG under render/ in the build folder,
// where a person looks at it.

#include <filesystem>

#include "draw/CurrentContext.h"
#include "score/CPage.h"
#include "score/CScore.h"
#include "score/CVesDoc.h"
#include "score/ScorePages.h"

namespace fixture {

inline std::filesystem::path SavePagePicture(CVesDoc& doc, int zoom, const char* name)
{
    Current() = CurrentContext {};
    Current().doc = &doc;
    Current().score = doc.GetScore();
    for (int p = 0; p < doc.GetScore()->GetPageCount(); ++p) {
        doc.GetScore()->GetPage(p)->CalcStaffGaps(false);
    }
    LayOutForZoom(doc, zoom);
    const std::filesystem::path dir = std::filesystem::current_path() / "render";
    std::filesystem::create_directories(dir);
    const auto file = dir / name;
    std::filesystem::remove(file);
    if (!SavePageImage(doc, 0, file.string().c_str())) {
        return {};
    }
    return file;
}

} // namespace fixture
