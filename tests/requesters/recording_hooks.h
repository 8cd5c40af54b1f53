#pragma once
// A control stand-in for the reader tests: it records what the statements do to the
// dialog, keeps the combo lists the way the control does, and sets the scale on SIZE.
#include <map>
#include <string>
#include <vector>

#include "requesters/requester_reader.h"
#include "shared/textfile.h"

namespace zarvik::requesters::test {

// Deliberately different per axis, so that an x read with the y scale shows.
inline constexpr float kTestScaleX = 15;
inline constexpr float kTestScaleY = 12;

class RecordingHooks : public RequesterBuildHooks {
public:
    std::vector<std::string> Titles;
    std::vector<std::pair<int, int>> Sizes;
    std::vector<int32_t> BackColors, ForeColors;
    std::vector<RequesterElement> Drawn;
    std::vector<std::string> Pictures;
    std::map<int, std::vector<std::string>> ComboLists;
    std::vector<std::pair<ElementType, int>> Built;

    void SetTitle(const std::string& title) override { Titles.push_back(title); }
    void ApplySize(RequesterModel& model, int16_t w, int16_t h) override {
        Sizes.emplace_back(w, h);
        model.ScaleX = kTestScaleX;
        model.ScaleY = kTestScaleY;
    }
    void SetBackColor(int32_t c) override { BackColors.push_back(c); }
    void SetForeColor(int32_t c) override { ForeColors.push_back(c); }
    void DrawGeometry(const RequesterElement& e) override { Drawn.push_back(e); }
    void ShowBackgroundPicture(RequesterModel& model, const std::string& name) override {
        Pictures.push_back(name);
        model.BGPicturePath = name;
    }
    void PrepareCombo(int16_t index, bool clearList) override {
        auto& list = ComboLists[index];
        if (clearList) list.clear();
    }
    void AddComboItem(int16_t index, const std::string& item) override { ComboLists[index].push_back(item); }
    void BuildElement(ElementType type, int16_t index) override { Built.emplace_back(type, index); }
};

// Path services that mark what they did, so the tests see expansion and joining.
inline RequesterPathServices TestPaths(std::vector<std::string>* madeDirs = nullptr) {
    RequesterPathServices p;
    p.TempDir = "C:\\Temp";
    p.ResolvePath = [](std::string_view path) {
        std::string s(path);
        if (s.rfind("*ENV_HOME:\\", 0) == 0) return "C:\\Users\\me\\" + s.substr(11);
        return s;
    };
    p.MakeSureDirectoryExists = [madeDirs](std::string_view dir) {
        if (madeDirs) madeDirs->emplace_back(dir);
    };
    return p;
}

struct Loaded {
    RequesterModel Model;
    RecordingHooks Hooks;
    RequesterReadResult Result;
};

// Reads a requester given as text (any line ends) into a fresh model at the test scale.
inline Loaded LoadText(std::string_view text, std::string_view loadedPath = "C:\\Req\\tool.req") {
    Loaded l;
    l.Model.ScaleX = kTestScaleX;
    l.Model.ScaleY = kTestScaleY;
    l.Model.LoadedPath = loadedPath;
    l.Model.ResetForLoad();
    const auto lines = SplitLines(text);
    l.Result = ReadRequesterLines(l.Model, lines, l.Hooks, TestPaths());
    return l;
}

}  // namespace zarvik::requesters::test
