#pragma once
// Providers that count as built and run the test's functions; a function left empty does
// nothing. `Install` puts one into the App in place of the stand-in.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/app.h"

namespace zarvik::test {

template <class Fake, class PortType>
Fake& Install(App& app, std::unique_ptr<PortType>& slot) {
    auto fake = std::make_unique<Fake>(app);
    Fake& ref = *fake;
    slot = std::move(fake);
    return ref;
}

// Calls f with the arguments when it is set.
template <class F, class... Args>
void CallIfSet(const F& f, Args&&... args) {
    if (f) f(std::forward<Args>(args)...);
}

// The status line, written into a list the test reads.
class StatusLineView : public MainView {
public:
    StatusLineView(App& app, std::vector<std::string>& lines) : MainView(app, /*null=*/false), lines_(lines) {}
    void SetStatusText(std::string_view text) override { lines_.emplace_back(text); }

private:
    std::vector<std::string>& lines_;
};

class FakeFileOps : public FileOperationsPort {
public:
    explicit FakeFileOps(App& app) : FileOperationsPort(app, /*null=*/false) {}
    std::function<void()> OnShowCopyForm, OnShowOperationErrors, OnCompare, OnRename, OnCopy, OnMove;
    void ShowCopyForm() override { CallIfSet(OnShowCopyForm); }
    void ShowOperationErrors() override { CallIfSet(OnShowOperationErrors); }
    void InternalCompare() override { CallIfSet(OnCompare); }
    void InternalRename() override { CallIfSet(OnRename); }
    void InternalCopy() override { CallIfSet(OnCopy); }
    void InternalMove() override { CallIfSet(OnMove); }
};

class FakeArchives : public ArchivesPort {
public:
    explicit FakeArchives(App& app) : ArchivesPort(app, /*null=*/false) {}
    std::function<void(const std::string& base)> OnExtractSelected;
    std::function<void(const std::string& path, bool checkSpace)> OnCollectImageSelection;
    std::function<void()> OnRenameInside, OnAddToOtherSide, OnInvokeRequester, OnNullifyInISO;
    std::function<void(bool clear)> OnExtractContainerEntries;
    void ExtractSelectedFromArchive(const std::string& base) override { CallIfSet(OnExtractSelected, base); }
    void CollectImageSelection(const std::string& path, bool checkSpace) override {
        CallIfSet(OnCollectImageSelection, path, checkSpace);
    }
    void RenameInsideArchive() override { CallIfSet(OnRenameInside); }
    void AddToArchiveOnOtherSide() override { CallIfSet(OnAddToOtherSide); }
    void ExtractContainerEntries(bool clear) override { CallIfSet(OnExtractContainerEntries, clear); }
    void InvokeArchiveRequester() override { CallIfSet(OnInvokeRequester); }
    void InternalNullifyFilesInISO() override { CallIfSet(OnNullifyInISO); }
};

class FakeSelection : public SelectionPort {
public:
    explicit FakeSelection(App& app) : SelectionPort(app, /*null=*/false) {}
    std::function<void()> OnShowSelectDialog, OnByteCount, OnReselect;
    void ShowSelectDialog() override { CallIfSet(OnShowSelectDialog); }
    void ByteCount() override { CallIfSet(OnByteCount); }
    void ReselectRememberedNames() override { CallIfSet(OnReselect); }
};

class FakeRequesterDialogs : public RequesterDialogsPort {
public:
    explicit FakeRequesterDialogs(App& app) : RequesterDialogsPort(app, /*null=*/false) {}
    std::function<void()> OnShowDesign;
    void ShowRequesterDesign() override { CallIfSet(OnShowDesign); }
};

class FakeDriveTable : public DriveTablePort {
public:
    explicit FakeDriveTable(App& app) : DriveTablePort(app, /*null=*/false) {}
    std::function<void()> OnDriveChange;
    std::function<void(int mode)> OnShowNetwork;
    void DriveChange() override { CallIfSet(OnDriveChange); }
    void ShowNetwork(int mode) override { CallIfSet(OnShowNetwork, mode); }
};

class FakeTrees : public TreesPort {
public:
    explicit FakeTrees(App& app) : TreesPort(app, /*null=*/false) {}
    std::function<void()> OnShowTree;
    std::function<void(const std::string& path)> OnToggleNode;
    void ShowTree() override { CallIfSet(OnShowTree); }
    void ToggleExplorerTreeNode(const std::string& path) override { CallIfSet(OnToggleNode, path); }
};

class FakeTools : public ToolsPort {
public:
    explicit FakeTools(App& app) : ToolsPort(app, /*null=*/false) {}
    std::function<void()> OnToggleTetris;
    void ToggleTetris() override { CallIfSet(OnToggleTetris); }
};

class FakeMainControls : public MainControlsPort {
public:
    explicit FakeMainControls(App& app) : MainControlsPort(app, /*null=*/false) {}
    std::function<void()> OnSideCopy;
    void CommandSideCopy() override { CallIfSet(OnSideCopy); }
};

}  // namespace zarvik::test
