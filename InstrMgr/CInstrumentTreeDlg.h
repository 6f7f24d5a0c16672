#pragma once
// Define Instruments and Names: the instrument definitions edited in two trees, the instruments on the left and
// the name lists with the bank-select methods on the right. Every edit changes the definitions in memory at once;
// Close writes them to the user's MASTER.INS (the dialog stays open, saying so, when that fails), Escape leaves
// the file as it was. Import takes chosen instruments from another ".ins" file.

#include <string>

#include "platform/dlg/CDialog.h"
#include "platform/dlg/CImageList.h"
#include "platform/win/WinMessages.h"

class CInstrument;

// The pictures of the trees' items, in the order of the image list.
enum TreeImage {
    kImageFolder,
    kImageFolderOpen,
    kImageBankSelect,
    kImageInstrument,
    kImagePatchList,
    kImageInstrumentBank,
    kImagePatchEntry,
    kImageNoteList,
    kImageInstrumentPatch,
    kImageNoteEntry,
    kImageControllerList,
    kImageInstrumentControllers,
    kImageControllerEntry,
    kImageRpnList,
    kImageInstrumentRpns,
    kImageRpnEntry,
    kImageNrpnList,
    kImageInstrumentNrpns,
    kImageNrpnEntry,
    kTreeImages
};

// The editor's texts in the string table.
enum InstrumentTreeText : UINT {
    kClashInstrument = 28111,
    kClashList = 28112,
    kAskDeleteInstrument = 28113,
    kAskDeleteUsedInstrument = 28114,
    kAskDeleteList = 28115,
    kAskDeleteUsedList = 28116,
    kAskBaseOn = 28117,
    kAskBaseOnNone = 28118,
    kNoInstrumentsInFile = 28119,
    kImportTitle = 28120,
    kExportTitle = 28121,
    kWritingStatus = 28122,
    kSaveFailed = 28123,
    kExportFailed = 28124,
    kMenuNew = 28125,
    kMenuAdd = 28126,
    kMenuDelete = 28127,
    kMenuEdit = 28128,
    kMenuExpand = 28129,
    kMenuExpandAll = 28130,
    kMenuCollapse = 28131,
    kMenuCollapseAll = 28132,
    kMenuExport = 28133,
    kMenuDrums = 28134,
};
// The text of one of them ("" when missing).
const char* InstrumentTreeString(InstrumentTreeText id);
// The text with its "%s" marks filled in turn by a and b.
std::string FormatInstrumentTreeString(InstrumentTreeText id, const std::string& a, const std::string& b = {});

// What the editor's nodes share while it is open (one editor at a time).
struct InstrumentTreeState {
    HWND instruments { nullptr };
    HWND names { nullptr };
    HWND instrumentInfo { nullptr };
    HWND nameInfo { nullptr };
    // The image list index of each picture; -1 when its icon could not be loaded.
    int images[kTreeImages] {};
    // Set from the start to the end of a label edit.
    bool editingLabel { false };
    // The folder Import and Export last used, up to its last "/"; kept while the program runs.
    std::string folder;
};
InstrumentTreeState& InstrumentTree();
int TreeImageIndex(TreeImage image);
// The dialog the trees are in (the owner of questions and messages).
HWND InstrumentTreeDialog();
// Says text through the definitions' host (a message box without one).
void ShowInstrumentTreeMessage(const char* text);
// The "Instrument Files (*.ins)" filter of the file dialogs.
std::string InstrumentFileFilter();
// The folder part of a path, up to and without its last "/".
std::string FolderOfPath(const std::string& path);

class CInstrumentTreeDlg : public CDialog {
public:
    static constexpr UINT kTemplateId = 954;
    static constexpr int kInstrumentTree = 8802;
    static constexpr int kNameTree = 8803;
    static constexpr int kInstrumentInfo = 8804;
    static constexpr int kNameInfo = 8805;
    static constexpr int kImport = 8810;

    // Context-menu commands; a node's own entries from kFirstNodeCommand to kLastNodeCommand.
    static constexpr UINT kNew = 10000;
    static constexpr UINT kAdd = 10001;
    static constexpr UINT kDelete = 10002;
    static constexpr UINT kEdit = 10003;
    static constexpr UINT kExpand = 10004;
    static constexpr UINT kExpandAll = 10005;
    static constexpr UINT kCollapse = 10006;
    static constexpr UINT kCollapseAll = 10007;
    static constexpr UINT kFirstNodeCommand = 10008;
    static constexpr UINT kLastNodeCommand = 10058;
    // Posted by an entry starting its label edit: selects the edit's text from wParam on; lParam the tree.
    static constexpr UINT kSelectLabelText = WM_APP + 0x154;

    // Opens with that instrument's node selected (none: the tree's own choice).
    explicit CInstrumentTreeDlg(CInstrument* select, CWnd* parent = nullptr);

    // The templates of this dialog and its number and import dialogs, registered the first time.
    static bool RegisterTemplates();

    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;

protected:
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void OnDestroy() override;
    void OnContextMenu(CWnd* wnd, CPoint point) override;
    void OnMouseMove(UINT flags, CPoint point) override;
    void OnLButtonUp(UINT flags, CPoint point) override;
    void OnCancelMode() override;
    void OnKeyDown(UINT key, UINT repeat, UINT flags) override;
    void OnKeyUp(UINT key, UINT repeat, UINT flags) override;

private:
    void FillTrees();
    void EmptyTrees();
    void Import();
    void TreeKey(HWND tree, UINT key);
    HWND FocusedTree() const;

    CInstrument* m_select;
    CImageList m_images;
};

// Runs the editor modally with that instrument selected; TRUE when it closed with Close (the definitions saved).
BOOL RunInstrumentTreeDlg(CInstrument* select, CWnd* parent);
