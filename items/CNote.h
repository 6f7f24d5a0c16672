#pragma once
// The notated note or chord (type 144): one record with one or more heads sharing a time, a note value,
// a stem and a voice. Layout, drawing and editing of notes grow on this class.

#include "items/CRawNote.h"

class CNote : public CRawNote {
public:
    // A note with one head and no marks.
    CNote();
};
