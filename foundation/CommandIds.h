#pragma once
// Every command id the code names, once. The menus, keys, tool bars and string table in resources/ carry the same
// numbers (the Edit pop-up's, in edit/EditMenus.cpp); tests/layers/CommandIdsTest.cpp holds the two together.
// A number that belongs to a stored file or to the resources only (a dialog's control, a string) is not here.

#include "platform/core/WinTypes.h"

namespace Cmd {

// A block of ids routed as one, its first and last both in it.
struct IdRange {
    UINT first;
    UINT last;
    constexpr bool Holds(UINT id) const { return id >= first && id <= last; }
};

/// File
constexpr UINT kNew = 57600;
constexpr UINT kOpen = 57601;
constexpr UINT kClose = 57602;
constexpr UINT kSave = 57603;
constexpr UINT kSaveAs = 57604;
constexpr UINT kPageSetup = 57606;
constexpr UINT kPrint = 57607;
constexpr UINT kRecentFile = 57616;
constexpr UINT kExit = 57665;
constexpr UINT kRevert = 32800;
constexpr UINT kLoadLibrary = 32801;
constexpr UINT kExport = 32802;
constexpr UINT kExtractParts = 32803;
constexpr UINT kEditAllotment = 32810; // the first of File > Edit Library
constexpr UINT kEditChordLibrary = 32811;
constexpr UINT kEditDrumMap = 32812;
constexpr UINT kEditExpressions = 32814;
constexpr UINT kEditInstruments = 32815; // the last of File > Edit Library

/// Edit
constexpr UINT kClear = 57632;
constexpr UINT kCopy = 57634;
constexpr UINT kCut = 57635;
constexpr UINT kPaste = 57637;
constexpr UINT kPasteSpecial = 57639;
constexpr UINT kSelectAll = 57642;
constexpr UINT kUndo = 57643;
constexpr UINT kRedo = 57644;
constexpr UINT kMerge = 32872;
constexpr UINT kMakeInvisible = 32873;
constexpr UINT kMakeVisible = 32874;
constexpr UINT kMidiData = 32875;

/// Score
constexpr UINT kInsertPage = 33000;
constexpr UINT kDeletePage = 33001;
constexpr UINT kLayoutPage = 33002;
constexpr UINT kPageDimensions = 33003;
constexpr UINT kIncreaseSystems = 33004;
constexpr UINT kDecreaseSystems = 33005;
constexpr UINT kHideShowStaves = 33006;
constexpr UINT kSetupTrack = 33007;
constexpr UINT kRespaceStaves = 33008;
constexpr UINT kRecalcLayout = 33009;
constexpr UINT kRedrawPage = 33010;
constexpr UINT kAllotment = 33011;
constexpr UINT kFontMap = 33012;
constexpr UINT kTitlePage = 33013;
constexpr UINT kEngraver = 33014;

/// Measures
constexpr UINT kInsertMeasures = 34000;
constexpr UINT kDeleteMeasures = 34001;
constexpr UINT kWrapLeft = 34002;
constexpr UINT kWrapRight = 34003;
constexpr UINT kSetKey = 34004;
constexpr UINT kSetMeter = 34005;
constexpr UINT kSetTempo = 34006;
constexpr UINT kSetRepeats = 34007;
constexpr UINT kSetNumbers = 34008;
constexpr UINT kRebar = 34009;
constexpr UINT kMultiMeasureRest = 34010;
constexpr UINT kFillInRests = 34011;
constexpr UINT kJustify = 34012;

/// Notes
constexpr UINT kTranspose = 35000;
constexpr UINT kModify = 35001;
constexpr UINT kQuantize = 35002;
constexpr UINT kDeleteMarks = 35100; // Delete > Articulations/Ornaments
constexpr UINT kDeleteBeams = 35101;
constexpr UINT kBeamByMeter = 35200;
constexpr UINT kBeamManually = 35201;
constexpr UINT kTremolo8ths = 35202;
constexpr UINT kTremolo16ths = 35203;
constexpr UINT kTremolo32nds = 35204;
constexpr UINT kTremolo64ths = 35205;
constexpr UINT kTie = 35300;
constexpr UINT kSlur = 35301;
constexpr UINT kInsertOttava = 35302;
constexpr UINT kTuplet = 35303;
constexpr UINT kGlissando = 35304;
constexpr UINT kGlissandoWavy = 35305;
constexpr UINT kTriplet = 35307;
constexpr UINT kQuintuplet = 35308;
constexpr UINT kSeptuplet = 35309;
constexpr UINT kFlipDirection = 35400;
constexpr UINT kEnharmonic = 35401;
constexpr UINT kSharpsToFlats = 35402;
constexpr UINT kFlatsToSharps = 35403;
constexpr UINT kStemUp = 35500;
constexpr UINT kStemDown = 35501;
constexpr UINT kHideStem = 35503;
constexpr UINT kShowStem = 35505;
constexpr UINT kSetStemHeight = 35506;
constexpr UINT kResetStemHeight = 35507;
constexpr UINT kDisplayOnPrevStaff = 35600;
constexpr UINT kDisplayOnNextStaff = 35601;
constexpr UINT kMoveToPrevTrack = 35602;
constexpr UINT kMoveToNextTrack = 35603;
constexpr UINT kNotateArpeggio = 35700;
constexpr UINT kNotateReducedRests = 35701;
constexpr UINT kNotateSwingEighths = 35702;
constexpr UINT kNotateTrill = 35703;
constexpr UINT kNotateTriplets = 35704;
constexpr UINT kNotateTurn = 35705;
constexpr UINT kNotateSingleNote = 35706;
constexpr UINT kNotateTwoTiedNotes = 35707;
constexpr UINT kNotateCueNotes = 35708;
constexpr UINT kNotateGraceNotes = 35709;
constexpr UINT kTranscribe = 35800;
constexpr UINT kNotesToRaw = 35801;
constexpr UINT kNotesToTablature = 35802;
constexpr UINT kVoice1 = 35900; // Set to Voice > 1; the voices follow in order
constexpr UINT kVoice2 = 35901;
constexpr UINT kVoice3 = 35902;
constexpr UINT kVoice4 = 35903;
constexpr UINT kVoice5 = 35904;
constexpr UINT kVoice6 = 35905;
constexpr UINT kVoice7 = 35906;
constexpr UINT kVoice8 = 35907;
constexpr UINT kGraphicWindow = 37002;
constexpr UINT kLyricsWindow = 37004;

/// Options
constexpr UINT kShowBeatChart = 36001;
constexpr UINT kShowHandles = 36002;
constexpr UINT kShowMargin = 36003;
constexpr UINT kShowRulers = 36004;
constexpr UINT kShowInvisibles = 36005;
constexpr UINT kShowIncorrectRhythms = 36006;
constexpr UINT kShowRangeErrors = 36007;
constexpr UINT kShowTracksTransposed = 36008;
constexpr UINT kShowFilledRests = 36009;
constexpr UINT kShowSeparations = 36010;
constexpr UINT kShowChordPositions = 36011;
constexpr UINT kShowLyricPositions = 36012;
constexpr UINT kShowSlashPositions = 36013;
constexpr UINT kAutoBeam = 36100;
constexpr UINT kAutoPosition = 36101;
constexpr UINT kAutoTranscribe = 36102;
constexpr UINT kKeyboardThru = 36103;
constexpr UINT kHoldTiming = 36104;
constexpr UINT kUnitsInInches = 36105;
constexpr UINT kClickInRecord = 36201;
constexpr UINT kClickInPlay = 36202;
constexpr UINT kClickInCountOff = 36203;
constexpr UINT kMetronomeSound = 36204;
constexpr UINT kPlayAsRecorded = 36301;
constexpr UINT kPlayInSwing = 36302;
constexpr UINT kPlayAsWritten = 36303;
constexpr UINT kPlayRepeats = 36304;
constexpr UINT kRecordOptions = 36400;
constexpr UINT kMidiDevices = 36401;
constexpr UINT kInstruments = 36402;
constexpr UINT kPreferences = 36601;

// The Options items the application keeps (the preferences behind them are the program's, not a score's).
constexpr IdRange kApplicationOptions { 36100, 36999 };

/// View
constexpr UINT kZoom250 = 38000;
constexpr UINT kZoom200 = 38001;
constexpr UINT kZoom150 = 38002;
constexpr UINT kZoom100 = 38003;
constexpr UINT kSinglePage = 38004; // the page arrangements follow in order
constexpr UINT kHorizontalPages = 38005;
constexpr UINT kVerticalPages = 38006;
constexpr UINT kZoomIn = 38007;
constexpr UINT kZoomOut = 38008;
constexpr UINT kFitInWindow = 38009;
constexpr UINT kZoom70 = 38010;
constexpr UINT kZoom50 = 38011;
constexpr UINT kZoomPercent = 38012;
constexpr UINT kZoom75 = 38013;

/// Window and Help
constexpr UINT kTransport = 37000;
constexpr UINT kTracksWindow = 37001;
constexpr UINT kChordsWindow = 37003;
constexpr UINT kStepInput = 37005;
constexpr UINT kTablaturePalette = 37006;
constexpr UINT kGuitarPalette = 37007;
constexpr UINT kGraphicsPalette = 37008;
constexpr UINT kMainToolBar = 37010;
constexpr UINT kStandardToolBar = 37011;
constexpr UINT kDebugWindow = 4400;
constexpr UINT kAbout = 57664;
constexpr UINT kHelpContents = 57667;

/// The piano roll's tools
constexpr UINT kRollSelect = 33192;
constexpr UINT kRollDraw = 33193;
constexpr UINT kRollDrawLine = 33194;
constexpr UINT kRollErase = 33195;
constexpr UINT kRollScrub = 33196;
constexpr UINT kRollSnapToGrid = 33197;

/// Transport and text-style bars
constexpr UINT kRecord = 2500;
constexpr UINT kStop = 2501;
constexpr UINT kPlay = 2502;
constexpr UINT kPause = 2503;
constexpr UINT kPlayFromBeginning = 2504;
constexpr UINT kBold = 2600;
constexpr UINT kItalic = 2601;
constexpr UINT kUnderline = 2602;
constexpr UINT kAlignLeft = 2605;
constexpr UINT kAlignCenter = 2606;
constexpr UINT kAlignRight = 2607;
constexpr UINT kOpaque = 2608;
// The transport bar's buttons, kRecord to kPlayFromBeginning and those it may gain.
constexpr IdRange kTransportButtons { 2500, 2599 };

/// Palettes: a cell's command is its palette's first id plus the cell's place.
constexpr UINT kDoubleWholeNote = 1000;
constexpr UINT kWholeNote = 1001;
constexpr UINT kHalfNote = 1002;
constexpr UINT kQuarterNote = 1003;
constexpr UINT kEighthNote = 1004;
constexpr UINT kSixteenthNote = 1005;
constexpr UINT kThirtySecondNote = 1006;
constexpr UINT kSixtyFourthNote = 1007;
constexpr UINT kOneTwentyEighthNote = 1008;
constexpr UINT kGraceNote = 1020;
constexpr UINT kSharp = 1022;
constexpr UINT kFlat = 1023;
constexpr UINT kNatural = 1024;
constexpr UINT kGroupsTuplet = 1106;
constexpr UINT kNudgeLeft = 1530;
constexpr UINT kNudgeRight = 1531;
constexpr UINT kNudgeUp = 1532;
constexpr UINT kNudgeDown = 1533;
// Every palette's cells: a hundred a palette, the notes' from kDoubleWholeNote, the expressions' last.
constexpr IdRange kPaletteCells { 1000, 2499 };
constexpr IdRange kExpressionCells { 2400, 2499 };
// The main tool bar's tools (foundation/CurrentTool.h), then with the note entry's accidental and rest modes.
constexpr IdRange kToolButtons { 900, 920 };
constexpr IdRange kToolsAndEntryModes { 900, 922 };

/// The page's tools and the status bar: the string table gives the Undo name or the tip.
constexpr UINT kAddAccidental = 4000;
constexpr UINT kAddDot = 4004;
constexpr UINT kDottedSlur = 4005;
constexpr UINT kDottedTie = 4006;
constexpr UINT kAddMark = 4007;
constexpr UINT kEditMeasureNumber = 4100;
constexpr UINT kEditBarre = 4101;
constexpr UINT kEditDynamic = 4103;
constexpr UINT kEditMultiRest = 4108;
constexpr UINT kEditOttava = 4109;
constexpr UINT kDeleteAccidental = 4200;
constexpr UINT kDeleteMeasurePart = 4201;
constexpr UINT kDeleteBracket = 4202;
constexpr UINT kDeleteEnding = 4203;
constexpr UINT kDeletePageText = 4205;
constexpr UINT kDeleteTrack = 4206;
constexpr UINT kEraseItem = 4207;
constexpr UINT kBreakBarline = 4300;
constexpr UINT kCurrentTrack = 4302;
constexpr UINT kCurrentMeasure = 4303;
constexpr UINT kCurrentPage = 4304;
constexpr UINT kViewChoice = 4305;
constexpr UINT kCurrentVoice = 4306;
constexpr UINT kAddFullPedal = 4310;
constexpr UINT kAddHalfPedal = 4311;
constexpr UINT kInsertTrack = 4312;
constexpr UINT kAddParentheses = 4322;
constexpr UINT kAddBrace = 4323;
constexpr UINT kAddBracket = 4324;
constexpr UINT kAddOttavaUp = 4325;
constexpr UINT kAddOttavaDown = 4326;
constexpr UINT kNextPage = 4327;
constexpr UINT kPreviousPage = 4328;
constexpr UINT kSetNoteHead = 4903;
constexpr UINT kNotesToRest = 4908;
constexpr UINT kNotesToTuplet = 4909;

/// Sent by the page's tools and tasks; the string table names their Undo steps by the same numbers
constexpr UINT kEnterText = 913;      // a text typed on the page
constexpr UINT kEnterLyrics = 6040;   // lyrics typed on the page or in the Lyrics window
constexpr UINT kDragTitleItem = 6410; // an item of the title page dragged
constexpr UINT kEnterNote = 6620;     // a note entered by a click

// The program's own commands: its windows and tasks send them to the document and the application, and the
// document passes several on to its views as update hints. No menu, key, bar or string carries them.
inline namespace Own {
// Where the document's ranges of options and of play styles begin: one below their first items, so an id of the
// range that no menu carries yet still reaches the document, as the ranges always did.
constexpr UINT kOptionsRangeStart = 36000;
constexpr UINT kPlayStylesRangeStart = 36300;
constexpr UINT kFirstPage = 165;
constexpr UINT kLastPage = 166;
constexpr UINT kPlaceBracket = 4003; // a click of the bracket tool
constexpr UINT kPlaceSymbol = 4009;  // a click of the symbol or the mark tool
constexpr UINT kTieForPaste = 4010; // the ties a merge adds, saved in the merge's own Undo step
constexpr UINT kEditEnding = 4104; // the Edit item of an item's menu on the page, by kind of item
constexpr UINT kEditExpression = 4105;
constexpr UINT kEditHarpPedals = 4106;
constexpr UINT kEditJump = 4107;
constexpr UINT kEditRepeat = 4110;
constexpr UINT kEditSymbol = 4111;
constexpr UINT kScaleItem = 4313;  // the scale tool over a selection
constexpr UINT kCursorReset = 4307;
constexpr UINT kPasteThruSettings = 4309;
constexpr UINT kCursorResetMarkerOff = 4315;
constexpr UINT kPortsChanged = 4316;
constexpr UINT kCursorPlaced = 4317; // a click placed the insertion cursor (to the Step Input window)
constexpr UINT kQuantizeChanged = 4318; // the quantize cell of the main tool bar chose another value
constexpr UINT kBarCountChanged = 4319;
constexpr UINT kToolChanged = 4320;
constexpr UINT kTrackSettingsChanged = 4321;
constexpr UINT kRefreshNotes = 4330;
constexpr UINT kRefreshSelection = 4331;
constexpr UINT kRefreshAll = 4332;
constexpr UINT kSelectCursorTrack = 4333;
constexpr UINT kScaleStaff = 4334; // the scale tool over the staves, nothing selected
constexpr UINT kVoiceSettingsChanged = 4336;
constexpr UINT kCopyThruSettings = 4337;
constexpr UINT kDragItem = 4900;   // an item dragged on the page
constexpr UINT kDragEnding = 4901; // an ending's end dragged
constexpr UINT kSetTablatureHead = 4904;
constexpr UINT kSwapTracks = 4905;
constexpr UINT kAllVoices = 4906;
constexpr UINT kPlaceHarpPedal = 4907; // a click of the harp pedal tool
constexpr UINT kBeatChartKey = 36014; // the beat chart's key, shown with the chart
constexpr UINT kPenLineStyle = 4801;  // the graphics pen's choices: three line styles from here,
constexpr UINT kPenWidth = 4810;      // twelve widths from here,
constexpr UINT kPenOpaque = 4830;     // opaque or transparent,
constexpr UINT kPenTransparent = 4831;
constexpr UINT kPenArrows = 4832; // and four arrow kinds from here
constexpr UINT kPenLast = 4835;
// Update hints the piano roll's window and the application pass to its panes: the insertion cursor's time moved
// (the time in the hint's object), its track changed, the preferences changed (the keyboard is drawn again).
constexpr UINT kViewCursorTime = 32000;
constexpr UINT kViewCursorTrack = 32002;
constexpr UINT kViewKeyboard = 32003;
} // namespace Own

} // namespace Cmd
