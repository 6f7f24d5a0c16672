// A drawing context pushed for a scope is popped however the scope ends, and the artist's objects of the outer
// context come back with it.
#include "tests/draw/ArtistTestSupport.h"

#include <stdexcept>

namespace {

TEST_F(ArtistTest, AContextPushedForAScopeIsPoppedAlsoByAnException)
{
    TestImage other(50, 50);
    A().SetPenWidth(40);
    const HGDIOBJ pen = DC().GetCurrentObject(OBJ_PEN);
    const int depth = GetDrawDCDepth();
    try {
        CDrawDCScope scope(&other.DC());
        EXPECT_EQ(GetDrawDC(), &other.DC());
        A().SetPenWidth(80);
        A().DrawLine(0, 0, 40, 40);
        throw std::runtime_error("drawing failed");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(GetDrawDCDepth(), depth);
    EXPECT_EQ(GetDrawDC(), &DC());
    EXPECT_EQ(DC().GetCurrentObject(OBJ_PEN), pen);
    EXPECT_FALSE(other.Ink().IsRectEmpty());
}

} // namespace
