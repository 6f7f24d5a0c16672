#pragma once
// Pages of a document's score drawn whole: laid out for a zoom, drawn through the current artist, written to a
// picture file at the document's zoom, or printed page by page through a printer artist, as the score view and
// its printing do.

#include "platform/core/CRect.h"

class CDC;
class CVesDoc;

// Sets the document's zoom and lays its pages out for it: page rectangles, every staff's space and pen, and every
// system's staves and measures.
void LayOutForZoom(CVesDoc& doc, int zoom);

// Draws page `page` of the document's score into the current drawing context through the current artist; only
// the systems that meet `area` (pixels on the page) are drawn. Nothing for a page the score does not have.
void DrawScorePage(CVesDoc& doc, int page, const RECT& area);

// Draws a page at the document's zoom onto a white image of the page's size and writes it as a PNG file; false
// for a page the score does not have or when the image cannot be made or written.
bool SavePageImage(CVesDoc& doc, int page, const char* path);

// Prints every page of the score on the printer context, one printer page each, at 100 % through a printer
// artist at the printer's resolution; the document's zoom and layout come back afterwards. Answers the number of
// pages printed, or -1 when the printer refused to start the document or a page.
int PrintScorePages(CVesDoc& doc, CDC& printer, const char* title);

// Prints the score into a PDF file on the document printer's page; the pages printed, or -1 on failure.
int PrintScoreToPdf(CVesDoc& doc, const char* path);
