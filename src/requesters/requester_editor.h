#pragma once
// The requester editor `RequesterDesign`: a requester file built live in design mode in the
// top-left corner, and beside it either the element panel (the 17 fields of the current
// element) or the requester panel (save, add, delete, the preview's size and the
// requester-wide values).
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "requesters/requester_control.h"
#include "ui/controls.h"

namespace zarvik {

struct App;

namespace requesters {

inline constexpr int kPropertyFields = 17;
inline constexpr int kRequesterFields = 5;

class RequesterDesign final : public ui::Form {
public:
    // Edits the requester file `path`; `requesterWindow` is the modal requester window, whose
    // caption holds the requester's title.
    RequesterDesign(App& app, ui::WindowSystem& ws, ui::Form& requesterWindow, std::string path);
    ~RequesterDesign() override;

    ui::ControlArray<ui::LineControl> LineDivider{*this, "LineDivider", 2};
    ui::ControlArray<ui::CommandButton> Command{*this, "Command", 6};
    ui::ControlArray<ui::Label> LabelProperties{*this, "LabelProperties"};
    ui::ControlArray<ui::TextBox> TextProperties{*this, "TextProperties"};
    ui::ComboBox ComboTypes{*this, "ComboTypes"};
    ui::ComboBox ComboControls{*this, "ComboControls"};
    ui::ControlArray<ui::TextBox> TextSize{*this, "TextSize", 2};
    ui::ControlArray<ui::CheckBox> Check{*this, "Check", 4};
    ui::ControlArray<ui::Label> Label{*this, "Label", kRequesterFields};
    ui::ControlArray<ui::TextBox> Text{*this, "Text", kRequesterFields};

    // The preview (null until the first activation).
    ControlRequester* Preview() const { return preview_.get(); }
    // The property fields show `DesignElement`, and the two lists the current element.
    void UpdateProperties();

    int16_t EditorReady = 0;
    int16_t Arranging = 0;
    int16_t ShowElementPanel = 0;
    int16_t FillingLists = 0;
    int16_t ChoosingElement = 0;
    float ArrangedWidth = 0;
    float ArrangedHeight = 0;

private:
    void FirstActivation();
    void ArrangeEditor();
    void ResizeStep();
    void ChooseType();
    void ChooseElement();
    void FillElementList(int type);
    void CommandClick(int index);
    void ApplyRequesterFields();
    void ApplyProperties();
    void PickFile(ui::TextBox& field, bool append);
    void PickColour(ui::TextBox& field);
    int ChosenType() const;
    std::optional<int> ChosenIndex() const;
    std::array<std::string, kPropertyFields> PropertyTexts(const RequesterElement& e) const;
    std::vector<std::string> PropertyFieldTexts() const;
    // The texts of the requester panel, its check boxes' values included.
    std::vector<std::string> RequesterFieldTexts() const;
    // Whether closing now would lose something: typed fields not applied, or a requester
    // in memory that differs from the one last written or read.
    bool HasUnsavedEdits() const;
    bool SaveBeforeClosing();
    void NoteWrites();
    void QueryClose(int& cancel, ui::UnloadMode mode);

    App& app_;
    ui::Form& requesterWindow_;
    std::string path_;
    // The fields of each panel as the editor last filled them.
    std::vector<std::string> shownProperties_;
    std::vector<std::string> shownRequester_;
    // The requester as last written or read, and the preview's count of writes then.
    std::string writtenForm_;
    int writes_ = 0;
    std::unique_ptr<ControlRequester> preview_;
};

// A path inside the program folder as "Zarvik:\" and the rest, so that a requester file
// names its files relative to the program; any other path as it is.
std::string ProgramRelativePath(App& app, std::string_view path);

}  // namespace requesters
}  // namespace zarvik
