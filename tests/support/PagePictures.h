#pragma once
// Test pictures: a document's first page laid out at a zoom and saved as a PNG under render/ in the build folder,
// where a person looks at it.

#include <filesystem>
#include <string>

#include "draw/CArtist.h"
#include "draw/CurrentContext.h"
#include "foundation/CValueScope.h"
#include "score/CPage.h"
#include "score/CScore.h"
#include "score/CVesDoc.h"
#include "score/ScorePages.h"

namespace fixture {

// Where a picture named `name` goes: render/ in the build folder, made if missing, the former picture removed.
inline std::filesystem::path PicturePath(const std::string& name)
{
    const std::filesystem::path dir = std::filesystem::current_path() / "render";
    std::filesystem::create_directories(dir);
    const auto file = dir / name;
    std::filesystem::remove(file);
    return file;
}

// The first page as the test has laid it out, drawn by an artist of its own; empty when it could not be saved.
inline std::filesystem::path SaveLaidOutPagePicture(CVesDoc& doc, const std::string& name)
{
    const std::filesystem::path file = PicturePath(name);
    CArtist artist;
    CValueScope<CArtist*> current(Current().artist, &artist);
    if (!SavePageImage(doc, 0, file.string().c_str())) {
        return {};
    }
    return file;
}

inline std::filesystem::path SavePagePicture(CVesDoc& doc, int zoom, const char* name)
{
    Current() = CurrentContext {};
    Current().doc = &doc;
    Current().score = doc.GetScore();
    for (int p = 0; p < doc.GetScore()->GetPageCount(); ++p) {
        doc.GetScore()->GetPage(p)->CalcStaffGaps(false);
    }
    LayOutForZoom(doc, zoom);
    const std::filesystem::path file = PicturePath(name);
    if (!SavePageImage(doc, 0, file.string().c_str())) {
        return {};
    }
    return file;
}

} // namespace fixture
