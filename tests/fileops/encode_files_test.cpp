#include "fileops/encode_files.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <filesystem>
#include <string>
#include <vector>

#include "fileops/operation_results.h"
#include "operation_fixture.h"
#include "platform/filesystem.h"
#include "shared/companion/companion.h"
#include "support/faulty_file.h"

namespace zarvik::test {
namespace {

// "*!DeEnCode" from S:\in to D:\, and back from D:\ to S:\out, with the real progress window.
class EncodeTest : public OperationTest {
protected:
    void SetUp() override {
        OperationTest::SetUp();
        tree.mkdir("src/in");
        tree.mkdir("src/out");
        UseProgressWindow();
        app.Opt.DeEncodeKey = "the setting's key";
    }
    // Runs the command on the named files of `from`, into `to`; an argument names the key.
    void Encode(const std::string& from, const std::string& to, std::initializer_list<std::string> names,
                std::optional<std::string> argument = std::nullopt) {
        ShowBoth(from, to);
        Select(names);
        app.CommandHasArgument = argument ? kTrue : kFalse;
        app.CommandArgument = argument.value_or("");
        InternalDeEnCode(app);
        app.CommandHasArgument = kFalse;
        app.CommandArgument.clear();
    }
    // The bytes the format gives for the data and the key: each 32,768-byte block by itself.
    static std::string Encoded(std::string data, const std::string& key) {
        for (size_t at = 0; at < data.size(); at += 32768) {
            const size_t n = std::min<size_t>(32768, data.size() - at);
            EXPECT_TRUE(companion::DeNCode(std::span(reinterpret_cast<uint8_t*>(data.data()) + at, n), key));
        }
        return data;
    }
    static std::string Sha256(const std::string& data) {
        unsigned char digest[32];
        unsigned int length = 0;
        EVP_Digest(data.data(), data.size(), digest, &length, EVP_sha256(), nullptr);
        std::string hex;
        for (unsigned int i = 0; i < length; ++i) {
            hex += "0123456789abcdef"[digest[i] >> 4];
            hex += "0123456789abcdef"[digest[i] & 15];
        }
        return hex;
    }
};

// A file encoded and encoded again with the same key is the source byte for byte, at the
// edges of the block and for an empty file, with both kinds of file access. The key of the
// argument holds for the run only: the setting is in force again afterwards.
TEST_F(EncodeTest, RoundTripsAtTheBlockEdges) {
    for (const int16_t plain : {0, 1}) {
        for (const size_t size : {size_t{0}, size_t{32767}, size_t{32768}, size_t{32769}}) {
            SCOPED_TRACE(testing::Message() << "size " << size << " plain " << plain);
            app.Opt.DoNotUseDllToAccessFiles = plain;
            const std::string name = "f" + std::to_string(size);
            const std::string data = Pattern(size);
            tree.write("src/in/" + name, data);
            Encode("S:\\in", "D:\\", {name}, "argument key");
            EXPECT_EQ(app.Opt.DeEncodeKey, "the setting's key");
            EXPECT_EQ(Read("dst/" + name), Encoded(data, "argument key"));
            if (size > 0) {
                EXPECT_NE(Read("dst/" + name), data);
            }
            Encode("D:\\", "S:\\out", {name}, "argument key");
            EXPECT_EQ(Read("src/out/" + name), data);
            std::filesystem::remove(tree.path() / "dst" / name);
            std::filesystem::remove(tree.path() / "src/out" / name);
        }
    }
    // Without an argument the setting's key is the key.
    tree.write("src/in/g", "plain text");
    Encode("S:\\in", "D:\\", {"g"});
    EXPECT_EQ(Read("dst/g"), Encoded("plain text", "the setting's key"));
}

// The encoded bytes of a known file and key stay what they are: made with the openssl tool
// block by block ("openssl enc -aes-256-ctr -nosalt -K <SHA-256 of Zarvik> -iv 0").
TEST_F(EncodeTest, AKnownFileEncodesToTheFrozenBytes) {
    std::string data(32769, '\0');
    for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<char>((i * 7 + 3) & 0xFF);
    tree.write("src/in/known", data);
    app.Opt.DeEncodeKey = "Zarvik";
    for (const int16_t plain : {0, 1}) {
        app.Opt.DoNotUseDllToAccessFiles = plain;
        Encode("S:\\in", "D:\\", {"known"});
        EXPECT_EQ(Sha256(Read("dst/known")), "326f95062dd702c12a22832e3ae4288ceef4b6fe73a3ffd28440305fa357ef7e");
        std::filesystem::remove(tree.path() / "dst/known");
    }
}

// The confirmation shows one star for every character of the key and nothing of the key
// itself; Cancel starts nothing. An empty key is one blank.
TEST_F(EncodeTest, TheConfirmationShowsTheKeyMasked) {
    tree.write("src/in/a", "abc");
    std::vector<ui::MessageBoxRequest> boxes;
    int answer = ui::mb::Cancel;
    ws.OnMessageBox([&](const ui::MessageBoxRequest& r) {
        boxes.push_back(r);
        return answer;
    });
    Encode("S:\\in", "D:\\", {"a"}, "Schlüssel");
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].Prompt, "Files will be encoded with key:\r*********");
    EXPECT_EQ(boxes[0].Flags, ui::mb::OKCancel | ui::mb::Critical);
    EXPECT_FALSE(std::filesystem::exists(tree.path() / "dst/a"));

    answer = ui::mb::OK;
    app.Opt.DeEncodeKey.clear();
    Encode("S:\\in", "D:\\", {"a"});
    EXPECT_EQ(boxes.back().Prompt, "Files will be encoded with key:\r*");
    EXPECT_EQ(Read("dst/a"), Encoded("abc", " "));
    EXPECT_EQ(app.Opt.DeEncodeKey, "");
}

// The encoded file has the source's times and attributes, with the archive bit where the
// option asks for it.
TEST_F(EncodeTest, TimesAndAttributesCarryOver) {
    tree.write("src/in/a", "abc");
    const platform::FileTime when = 130000000000000000;
    ASSERT_TRUE(platform::SetFileTimes("S:\\in\\a", std::nullopt, when, when));
    ASSERT_TRUE(platform::SetFileAttributes("S:\\in\\a", platform::kAttrHidden));
    app.Opt.SetAFlag = 1;
    Encode("S:\\in", "D:\\", {"a"});
    const auto info = platform::GetFileInfo("D:\\a");
    ASSERT_TRUE(info);
    EXPECT_EQ(info->LastWriteTime, when);
    EXPECT_EQ(info->Attributes & 0x3F, platform::kAttrHidden | platform::kAttrArchive);
}

// A destination that cannot take the whole file is not left behind as a half encoded file.
TEST_F(EncodeTest, AShortWriteLeavesNoHalfFile) {
    tree.write("src/in/big", Pattern(100000));
    auto w = std::make_unique<CopyFormWindow>(app);
    w->Form().OpenFile = FaultyOpener([](std::string_view path) {
        return path.starts_with("D:") ? Faults::DiskFull(40000) : Faults{};
    });
    UseProgressWindow(std::move(w));
    Encode("S:\\in", "D:\\", {"big"});
    EXPECT_EQ(LastRun().RunningCopyList[0].State & kStateCodeMask, 24);
    EXPECT_FALSE(std::filesystem::exists(tree.path() / "dst/big"));
    EXPECT_EQ(Read("src/in/big"), Pattern(100000));
}

// No to "File exists" skips the file: a tail encoded on its own behind a shorter file would
// not decode, so no append is offered.
TEST_F(EncodeTest, NoAppendIsOffered) {
    tree.write("src/in/a", Pattern(50000));
    tree.write("dst/a", "short");
    std::vector<std::string> prompts;
    ws.OnMessageBox([&](const ui::MessageBoxRequest& r) {
        prompts.push_back(r.Prompt);
        return ui::mb::OK;
    });
    requester.Answers = {{kRequestNo, ""}};
    Encode("S:\\in", "D:\\", {"a"});
    EXPECT_EQ(std::count(prompts.begin(), prompts.end(), "Append?"), 0);
    EXPECT_EQ(Read("dst/a"), "short");
    EXPECT_EQ(LastRun().RunningCopyList[0].State, kStateSkipped);
}

}  // namespace
}  // namespace zarvik::test
