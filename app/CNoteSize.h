#pragma once
// The rhythmic options of note entry: the note value (plain, dotted or triplet), an optional tuplet, how long an
// entered note plays and how loud. The Insert palette and the Step Input window keep them; the step length and the
// played duration follow from them.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "app/CNSBtn.h"
#include "edit/CStdDlg.h"

class CNoteSize : public CStdDlg {
public:
    // Value indexes: 0-6 whole to sixty-fourth, 7-13 their dotted forms, 14-20 their triplet forms.
    static constexpr int kValueCount = 21;
    // The longest step, as the step length field takes it.
    static constexpr int32_t kMaxStepTicks = 2880;
    enum DurationRule : uint8_t { kConstant = 0, kConstantGap = 1, kPercent = 2 };
    enum VelocityRule : uint8_t { kConstantVelocity = 0, kAsPlayed = 1 };

    // offersConstant: the Step Input window's rule menu has "Constant"; the plain palette's starts at "Constant Gap".
    explicit CNoteSize(bool offersConstant = false);
    ~CNoteSize() override;

    /// The window
    static constexpr UINT kInsertTemplate = 225;
    // Controls: value and its step length, tuplet box and numbers, duration rule, duration value, constant ticks,
    // percent with its "%" and result, velocity rule and constant velocity. The value and duration value buttons
    // are replaced by picture buttons of their id + 1000; their clicks still come as the replaced ids.
    enum Control : int {
        kValue = 7,
        kStepField = 8,
        kTupletBox = 9,
        kNumeratorField = 10,
        kDenominatorField = 11,
        kDurationRule = 13,
        kDurationValue = 14,
        kConstantField = 16,
        kPercentField = 18,
        kPercentSign = 19,
        kPercentResult = 20,
        kVelocityRule = 26,
        kVelocityField = 27,
        kValueButton = 1007,
        kDurationButton = 1014,
    };
    // The note values' pictures: 16 x 16 cells in value-index order; the chooser shows them in 20 x 20 cells, two
    // rows of 14 (the plain and dotted values, then the triplet forms).
    static constexpr int kValueBitmap = 118;
    static constexpr int kValuePicture = 16;
    static constexpr int kChooserCell = 20;
    static constexpr int kChooserRows = 2;
    static constexpr int kChooserColumns = 14;
    // The rule menus: duration (Constant, Constant Gap, Percent) and velocity (Constant, As Played).
    static constexpr int kDurationMenu = 137;
    static constexpr int kVelocityMenu = 138;
    // The entries of a menu of the step-input resources (136-138): command and text, a separator as {0, ""}.
    static std::vector<std::pair<UINT, std::string>> LoadMenu(int id);
    // Makes the (hidden) palette from its template; FALSE when it cannot be made.
    virtual BOOL Create(CWnd* parent);
    virtual UINT GetTemplateId() const { return kInsertTemplate; }
    void Show();
    virtual void Hide();
    // Shows the options in the controls.
    void UpdateControls();
    void InitItems() override;
    void OnItemHit(int id) override;
    void OnItemKillFocus(int id) override;
    // The palette's keys: "1" whole, "2" half, "4" quarter, "8" eighth, "6" sixteenth, "5" thirty-second, "0"
    // whole-measure duration, "." dotted, "3" and "t" tuplet. TRUE when used.
    BOOL OnKey(UINT key, UINT keyData) override;
    BOOL OnPaletteKey(UINT key);
    // The rule menus as the palette shows them: the rule each entry sets and its text. The plain palette's
    // duration menu starts at "Constant Gap".
    std::vector<std::pair<int, std::string>> GetDurationRuleEntries() const;
    static std::vector<std::pair<int, std::string>> GetVelocityRuleEntries();
    CNSBtn& GetValueButton() { return m_valueButton; }
    CNSBtn& GetDurationButton() { return m_durationButton; }

    static int32_t GetValueTicks(int index);
    // The first index whose ticks differ least from the count.
    static int FindNearestValue(int32_t ticks);

    /// The value
    // A chooser's index: a triplet form turns the tuplet on with 3 in the time of 2, a plain or dotted one turns it
    // off. False, nothing changed, for an index outside the table.
    bool ChooseValue(int index);
    // Sets the plain or dotted value, the tuplet kept; when the tuplet would make the step longer than the longest
    // step, the tuplet goes off.
    void SetNoteValue(int index);
    // "n in the time of d": false, nothing changed, for numbers outside 3..99 and 2..99 or when the step would be
    // longer than the longest step.
    bool SetTuplet(bool on, int numerator, int denominator);
    // A step length typed in ticks (1 to the longest step): the tuplet goes off and the nearest value is shown;
    // false, nothing changed, outside that range.
    bool SetStepTicks(int32_t ticks);
    // "." : between the plain and the dotted form; making a plain value dotted ends whole-measure duration.
    void ToggleDotted();
    void ToggleTuplet();
    void SetWholeMeasure(bool on) { m_wholeMeasure = on; }

    int GetValueIndex() const { return m_valueIndex; }
    bool IsTupletOn() const { return m_tupletOn; }
    int GetTupletNumerator() const { return m_tupletNumerator; }
    int GetTupletDenominator() const { return m_tupletDenominator; }
    bool IsWholeMeasure() const { return m_wholeMeasure; }
    // Ticks of one step, the tuplet applied.
    int32_t GetStepLength() const { return m_stepLength; }
    // What the value display shows: the nearest value index and how far the step length is from it.
    int GetShownValue() const { return FindNearestValue(m_stepLength); }
    int32_t GetShownDifference() const { return m_stepLength - GetValueTicks(GetShownValue()); }

    /// Played duration and velocity
    // False, nothing changed, for "Constant" in the plain palette or an unknown rule.
    bool SetDurationRule(int rule);
    int GetDurationRule() const { return m_durationRule; }
    void SetPercent(int percent);
    void SetGapTicks(int32_t ticks);
    void SetConstantTicks(int32_t ticks);
    // Played ticks of a step of the given length (the step length when 0 or less).
    int32_t GetPlayedDuration(int32_t stepLength = 0) const;
    void SetVelocityRule(int rule) { m_velocityRule = rule == kAsPlayed ? kAsPlayed : kConstantVelocity; }
    int GetVelocityRule() const { return m_velocityRule; }
    void SetConstantVelocity(int velocity);
    int GetConstantVelocity() const { return m_constantVelocity; }

protected:
    void OnCancel() override { Hide(); }
    void OnOK() override {}
    // Takes a typed field's value into the options.
    void ApplyField(int id);
    // The pop-up menu of the entries under the control; the chosen entry's rule, -1 for none.
    int ChooseRule(int control, const std::vector<std::pair<int, std::string>>& entries, int current);
    void ChooseNoteValue();
    void ChooseDurationValue();

private:
    // Step length of a value index and a tuplet at full width.
    static int64_t StepOf(int index, bool tupletOn, int numerator, int denominator);
    void Recompute();

    bool m_offersConstant;
    bool m_tupletOn { false };
    bool m_wholeMeasure { false };
    int m_valueIndex { 2 };
    int m_tupletNumerator { 3 };
    int m_tupletDenominator { 2 };
    int32_t m_stepLength { 480 };
    int32_t m_gapTicks { 120 };
    int32_t m_constantTicks { 480 };
    int m_percent { 90 };
    int m_constantVelocity { 64 };
    uint8_t m_durationRule { kPercent };
    uint8_t m_velocityRule { kConstantVelocity };
    CNSBtn m_valueButton;
    CNSBtn m_durationButton;
};
