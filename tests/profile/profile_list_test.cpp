// The profile list of a device on its own (no controls) over temporary device data folders.
#include <json/value.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/files/json_document.h"
#include "profile/profile_list.h"
#include "tests/files/temp_folder.h"
#include "tests/profile/profile_test_support.h"

namespace korvane::profile {
namespace {

namespace fs = std::filesystem;
using korvane::testing::readText;
using korvane::testing::TempFolder;
using korvane::testing::writeText;
using testing::json;

const char* const kDefaults = R"({
    "Device": [{"LightInfo": {"Light": 4, "SelectItem": 1},
                "CustomEQNameInfo": [{"Name": "factory"}]}],
    "DefaultOnly": true,
    "profilename": "default", "profileUUID": "default"})";

// Builds distinct ids in the shape isTimeStamp accepts, differing only in the last three digits:
// id(0) ends in "_100" and id(2) in "_102". An n above 899 would give four trailing digits and no
// longer match that shape.
std::string id(int n) {
    return "2024_01_01_00_00_00_" + std::to_string(100 + n);
}

bool isTimeStamp(const std::string& text) {
    // Four digits, then five groups of an underscore and two digits, then an underscore and three
    // digits. regex_match needs the whole text to fit, so a prefix or a trailing space fails. Ids
    // the list makes up itself are expected to pass this.
    static const std::regex stamp(R"(\d{4}(_\d{2}){5}_\d{3})");
    return std::regex_match(text, stamp);
}

// Every file below `root` with its content, except those under `skip`.
std::map<std::string, std::string> snapshot(const fs::path& root, const fs::path& skip) {
    std::map<std::string, std::string> files;
    for (const auto& e : fs::recursive_directory_iterator(root)) {
        // rfind at position 0 is a starts-with test on the path text, so the skipped folder and
        // everything below it are left out of the snapshot.
        if (e.path().string().rfind(skip.string(), 0) == 0) {
            continue;
        }
        // Keys are relative to root so that two snapshots of the same tree compare equal. Folders
        // get a marker instead of content, so an added or removed folder still shows as a
        // difference.
        files[e.path().lexically_relative(root).string()] =
            e.is_regular_file() ? readText(e.path()) : "<folder>";
    }
    return files;
}

// Fixture for one device whose folder is below "data"; tests build the folder content, then call
// Load on the fixture's list or on a fresh one over the same paths.
class ProfileListModel : public ::testing::Test {
  protected:
    // Each test starts with an empty device folder and the defaults file in place. SetPaths only
    // hands over the paths; Load is left to each test.
    ProfileListModel() {
        fs::create_directories(folder);
        writeText(defaults, kDefaults);
        list.SetPaths(folder, defaults);
    }

    // A list file of profiles id(0), id(1) … with these names, each with a file holding its
    // position as "marker"; the list and its first entry carry members the program does not
    // know.
    void writeList(const std::vector<std::string>& names, int select = 0) {
        Json::Value doc;
        for (std::size_t i = 0; i < names.size(); ++i) {
            const int n = static_cast<int>(i);
            // Indexing with n grows the jsoncpp array, so entry n always pairs name i with id(i).
            doc["profilelist"][n]["profilename"] = names[i];
            doc["profilelist"][n]["profileUUID"] = id(n);
            // The marker stored in the profile is its position, so later tests can tell whose
            // content a copy, export or import carries.
            writeProfile(id(n), names[i], n);
        }
        if (!names.empty()) {
            // Only set when there is an entry, since index 0 would otherwise create an entry of
            // its own.
            doc["profilelist"][0]["theirs"] = "entry";
        }
        doc["theirs"] = "list";
        // The stored selection is a plain position into "profilelist".
        doc["profileselect"] = select;
        ASSERT_TRUE(files::WriteJsonDocument(listFile(), doc));
    }
    void writeProfile(const std::string& uuid, const std::string& name, int marker) {
        Json::Value profile;
        profile["Device"][0]["marker"] = marker;
        profile["profilename"] = name;
        profile["profileUUID"] = uuid;
        // The file name is the id plus ".Json" with that capital, which is what profilePath and
        // ProfileFileOf are expected to give.
        ASSERT_TRUE(files::WriteJsonDocument(folder / (uuid + ".Json"), profile));
    }

    fs::path listFile() const { return folder / "ProfileList.ini"; }
    Json::Value listDocument() const { return files::ReadJsonDocument(listFile()); }
    fs::path profilePath(const std::string& uuid) const { return folder / (uuid + ".Json"); }
    Json::Value profileFile(const std::string& uuid) const {
        return files::ReadJsonDocument(profilePath(uuid));
    }
    // What a profile made from the defaults must hold: kDefaults unchanged except for its name and
    // id.
    Json::Value defaultsAs(const std::string& name, const std::string& uuid) const {
        Json::Value expected = json(kDefaults);
        expected["profilename"] = name;
        expected["profileUUID"] = uuid;
        return expected;
    }
    std::vector<std::string> names() const {
        std::vector<std::string> result;
        for (const ProfileEntry& e : list.Entries()) {
            result.push_back(e.name);
        }
        return result;
    }

    // The file holds what the list answers, every id is a unique file name in the folder and
    // every listed profile has its file there.
    void expectConsistent() const {
        // Reads the file afresh, so it checks what was stored rather than what the list holds in
        // memory.
        const Json::Value doc = listDocument();
        const Json::Value& stored = doc["profilelist"];
        ASSERT_TRUE(stored.isArray());
        // ASSERT rather than EXPECT, so that a count mismatch stops the check before indexing past
        // the stored array.
        ASSERT_EQ(static_cast<int>(stored.size()), list.Count());
        std::set<std::string> ids;
        for (int i = 0; i < list.Count(); ++i) {
            const Json::Value& e = stored[static_cast<Json::ArrayIndex>(i)];
            EXPECT_EQ(e["profilename"].asString(), list.NameOf(i));
            EXPECT_EQ(e["profileUUID"].asString(), list.UUIDOf(i));
            // insert yields false in .second when the id is already in the set, which flags a
            // repeated id.
            EXPECT_TRUE(ids.insert(list.UUIDOf(i)).second) << "duplicate " << list.UUIDOf(i);
            // Every listed id must map to exactly its file in the device folder.
            EXPECT_EQ(list.ProfileFileOf(list.UUIDOf(i)), profilePath(list.UUIDOf(i)));
            EXPECT_TRUE(fs::is_regular_file(profilePath(list.UUIDOf(i)))) << list.UUIDOf(i);
        }
        // The stored selection must be an integer, not a real or a string.
        EXPECT_TRUE(doc["profileselect"].isInt());
    }

    // Declared first because members are built in declaration order: folder and defaults are made
    // from temp. The list, declared last, is destroyed before the folder goes.
    TempFolder temp;
    // The device folder sits below "data", so a sibling device ("keyboard") and files outside both
    // can be placed next to it.
    fs::path folder = temp / "data" / "mouse";
    fs::path defaults = temp / "mouse.Json";
    ProfileList list;
};

TEST_F(ProfileListModel, ListsInFileOrderAndSelectsByPositionOrByName) {
    // The third name is not ASCII, which lets the name lookup show how far its case folding goes.
    writeList({"Game", "work", "\u00e4rger"}, 1);
    // Keeps the raw text so the test can show that loading a well-formed list writes nothing.
    const std::string untouched = readText(listFile());
    ASSERT_TRUE(list.Load());
    EXPECT_EQ(list.Entries(),
              (std::vector<ProfileEntry>{{"Game", id(0)}, {"work", id(1)}, {"\u00e4rger", id(2)}}));
    EXPECT_EQ(list.Count(), 3);
    EXPECT_EQ(list.SelectedPosition(), 1);
    EXPECT_EQ(list.SelectedUUID(), id(1));
    EXPECT_EQ(list.SelectedProfileFile(), profilePath(id(1)));
    EXPECT_EQ(readText(listFile()), untouched);  // nothing to repair: not written

    // Expected answers of PositionOfName: ASCII letters match in any case ("GAME" finds "Game"),
    // but the capital umlaut does not find the small one. A trailing space, the empty name and an
    // absent name give -1.
    const struct {
        const char* name;
        int position;
    } cases[] = {
        {"work", 1},        {"GAME", 0}, {"\u00e4rger", 2},
        {"\u00c4rger", -1},  // not a case pair for the list
        {"work ", -1},      {"", -1},    {"profile1", -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const int position = list.PositionOfName(c.name);
        EXPECT_EQ(position, c.position);
        // Only names that were found go on to be selected.
        if (position < 0) {
            continue;
        }
        ASSERT_TRUE(list.Select(position));
        EXPECT_EQ(list.SelectedUUID(), id(position));
        EXPECT_EQ(list.SelectedPosition(), position);
        // Select writes the new position to the file at once.
        EXPECT_EQ(listDocument()["profileselect"], position);
        // What the list does not know is carried along.
        EXPECT_EQ(listDocument()["theirs"], "list");
        EXPECT_EQ(listDocument()["profilelist"][0]["theirs"], "entry");

        // The next start finds the same selection.
        ProfileList later;
        later.SetPaths(folder, defaults);
        ASSERT_TRUE(later.Load());
        EXPECT_EQ(later.SelectedUUID(), id(position));
    }

    const std::string stored = readText(listFile());
    // Both -1 and 3 (equal to Count) lie just outside the range, and 1000 far outside; each must
    // be refused.
    for (const int position : {-1, 3, 1000}) {
        EXPECT_FALSE(list.Select(position)) << position;
    }
    // A refused Select writes nothing.
    EXPECT_EQ(readText(listFile()), stored);
    EXPECT_EQ(list.SelectedUUID(), id(2));
    expectConsistent();
}

TEST_F(ProfileListModel, TheSelectedProfileAlwaysHasAFile) {
    const struct {
        const char* what;
        std::optional<std::string> text;  // nothing: no file
        bool madeFromDefaults;
    } cases[] = {
        {"missing", std::nullopt, true},
        {"damaged: left for the device's load to repair", "{ damaged", false},
        {"intact", R"({"Device": [{"mine": 1}]})", false},
    };
    for (const auto& c : cases) {
        // With atLoad true, b is the stored selection, so Load itself must see to its file.
        // Otherwise a is stored and Select(1) must do so.
        for (const bool atLoad : {true, false}) {
            SCOPED_TRACE(std::string(c.what) + (atLoad ? ", stored selection" : ", Select"));
            // Each round starts from an empty folder, since an earlier round may have made b's
            // file.
            fs::remove_all(folder);
            fs::create_directories(folder);
            writeList({"a", "b"}, atLoad ? 1 : 0);
            // writeList made b's file; removing it leaves only c.text to decide what is there.
            fs::remove(profilePath(id(1)));
            if (c.text) {
                writeText(profilePath(id(1)), *c.text);
            }
            ProfileList fresh;
            fresh.SetPaths(folder, defaults);
            ASSERT_TRUE(fresh.Load());
            if (!atLoad) {
                ASSERT_TRUE(fresh.Select(1));
            }
            EXPECT_EQ(fresh.SelectedProfileFile(), profilePath(id(1)));
            if (c.madeFromDefaults) {
                // A missing file is made from the defaults, under b's name and id.
                EXPECT_EQ(profileFile(id(1)), defaultsAs("b", id(1)));
            } else {
                // Damaged or intact text is left as it was, byte for byte.
                EXPECT_EQ(readText(profilePath(id(1))), *c.text);
            }
        }
    }
}

TEST_F(ProfileListModel, ExportedProfileImportsIntoAnotherDeviceUnchanged) {
    writeList({"a", "b"}, 1);
    ASSERT_TRUE(list.Load());
    Json::Value profile = profileFile(id(1));
    // A non-ASCII key and value and a second device entry of mixed JSON types show that Export
    // copies the content untouched.
    profile["Name \u6e38\u620f"] = "\u00e4\u00f6";
    profile["Device"][1] = json(R"({"second": [1, 2.5, null, true]})");
    ASSERT_TRUE(files::WriteJsonDocument(profilePath(id(1)), profile));

    const fs::path shared = temp / "shared.json";
    // With no id chosen, Export writes the selected profile, b.
    EXPECT_EQ(list.Export(shared), ExportResult::Exported);
    EXPECT_EQ(files::ReadJsonDocument(shared), profile);
    EXPECT_TRUE(ProfileList::IsImportableProfile(shared));

    // Twice into another device's list: named after the file, the content as it is, its own ids.
    ProfileList other;
    // The keyboard folder does not exist yet, so this Load is a first start with one profile. Two
    // imports then give a Count of 3.
    other.SetPaths(temp / "data" / "keyboard", defaults);
    ASSERT_TRUE(other.Load());
    EXPECT_EQ(other.Import(shared), ImportResult::Imported);
    EXPECT_EQ(other.Import(shared), ImportResult::Imported);
    ASSERT_EQ(other.Count(), 3);
    // Imported profiles are named after the file stem. The second import finds "shared" taken and
    // gets "(1)".
    EXPECT_EQ(other.NameOf(1), "shared");
    EXPECT_EQ(other.NameOf(2), "shared(1)");
    // Import leaves the selection where it was.
    EXPECT_EQ(other.SelectedPosition(), 0);
    for (const int i : {1, 2}) {
        EXPECT_TRUE(isTimeStamp(other.UUIDOf(i))) << other.UUIDOf(i);
        Json::Value expected = profile;
        expected["profilename"] = other.NameOf(i);
        expected["profileUUID"] = other.UUIDOf(i);
        // Each imported file is the exported content with only the name and id replaced by the new
        // entry's.
        EXPECT_EQ(files::ReadJsonDocument(*other.ProfileFileOf(other.UUIDOf(i))), expected);
    }

    // And back out of it: what went in, under its new name and id.
    ASSERT_TRUE(other.Select(2));
    const fs::path back = temp / "back.json";
    EXPECT_EQ(other.Export(back), ExportResult::Exported);
    Json::Value expected = profile;
    expected["profilename"] = "shared(1)";
    expected["profileUUID"] = other.UUIDOf(2);
    EXPECT_EQ(files::ReadJsonDocument(back), expected);
    // Imported back into the first list, the profile takes position 2, after a and b, and is named
    // after "back.json".
    EXPECT_EQ(list.Import(back), ImportResult::Imported);
    EXPECT_EQ(list.NameOf(2), "back");
    // Only "Device" is compared, since the name and id now differ from the original profile.
    EXPECT_EQ(files::ReadJsonDocument(*list.ProfileFileOf(list.UUIDOf(2)))["Device"],
              profile["Device"]);
    expectConsistent();
}

TEST_F(ProfileListModel, ExportResults) {
    writeList({"a", "b"}, 1);
    ASSERT_TRUE(list.Load());
    const Json::Value a = profileFile(id(0));
    const Json::Value b = profileFile(id(1));
    const struct {
        const char* what;
        std::string chosen;
        std::string damage;  // written over b's file first when not empty
        fs::path file;
        ExportResult result;
        // A default Json::Value is null, which marks the cases that must leave no file behind.
        Json::Value written;  // null: no file
    } cases[] = {
        {"the selected profile", "", "", temp / "1.json", ExportResult::Exported, b},
        {"a chosen one", id(0), "", temp / "2.json", ExportResult::Exported, a},
        {"an id not listed: the selected", "2099_01_01_00_00_00_000", "", temp / "3.json",
         ExportResult::Exported, b},
        {"no folder to write to", "", "", temp / "none" / "4.json", ExportResult::WriteFailed, {}},
        {"damaged profile", "", "{ damaged", temp / "5.json", ExportResult::ProfileUnreadable, {}},
        {"damaged profile, other chosen", id(0), "{ damaged", temp / "6.json",
         ExportResult::Exported, a},
    };
    // The cases run in order and damage stays: after the "damaged profile" case, b's file is still
    // damaged in the next case, where choosing a still exports.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (!c.damage.empty()) {
            writeText(profilePath(id(1)), c.damage);
        }
        // An id that is not listed falls back to the selected profile. A missing parent folder
        // gives WriteFailed without creating anything.
        EXPECT_EQ(list.Export(c.file, c.chosen), c.result);
        if (c.written.isNull()) {
            EXPECT_FALSE(fs::exists(c.file));
        } else {
            EXPECT_EQ(files::ReadJsonDocument(c.file), c.written);
        }
    }
    // Export never changes the selection, whatever its result.
    EXPECT_EQ(list.SelectedUUID(), id(1));
}

TEST_F(ProfileListModel, DamagedOrMissingListFileIsRepaired) {
    // Member order inside the entries is reversed (id before name), so parsing must not depend on
    // it.
    const std::string good = R"({"profileUUID": ")" + id(0) + R"(", "profilename": "a"}, )" +
                             R"({"profileUUID": ")" + id(1) + R"(", "profilename": "b"})";
    // In select, an out-of-range 2 gives 0, the string "1" is not converted and gives 0, and 1.5
    // gives 1. In the last case the non-objects 7 and null are dropped. The stored 1 then counts
    // within the two kept entries and names id(1), not raw entry 1. The nameless entry gets
    // "profile2", since "profile1" is taken.
    const struct {
        const char* what;
        std::optional<std::string> text;  // nothing: no list file
        std::vector<std::string> names;
        int select;
    } cases[] = {
        // Without a list file it is a first start: the profile files are not looked at.
        {"first start", std::nullopt, {"profile1"}, 0},
        // A damaged file gives back the profiles in the folder, oldest first.
        {"not JSON", "{ \"profilelist\": [", {"old", "new"}, 0},
        {"not UTF-8", "\xff\xfe{}", {"old", "new"}, 0},
        {"not an object", "[]", {"old", "new"}, 0},
        {"list not an array", R"({"profilelist": 5})", {"old", "new"}, 0},
        {"no entries", R"({"profilelist": [], "profileselect": 0})", {"old", "new"}, 0},
        {"no object entries", R"({"profilelist": [1, "x"]})", {"old", "new"}, 0},
        // A usable list is kept, its flaws mended.
        {"selection out of range",
         R"({"profileselect": 2, "profilelist": [)" + good + "]}",
         {"a", "b"},
         0},
        {"selection not a number",
         R"({"profileselect": "1", "profilelist": [)" + good + "]}",
         {"a", "b"},
         0},
        {"selection a real",
         R"({"profileselect": 1.5, "profilelist": [)" + good + "]}",
         {"a", "b"},
         1},
        {"entries without a name or not objects",
         R"({"profileselect": 1, "profilelist": [7, {"profileUUID": ")" + id(0) +
             R"("}, null, {"profileUUID": ")" + id(1) + R"(", "profilename": "profile1"}]})",
         {"profile2", "profile1"},
         1},
    };
    for (const auto& c : cases) {
        // Every case runs once with profile files in the folder and once with an empty folder.
        for (const bool profilesInFolder : {true, false}) {
            SCOPED_TRACE(std::string(c.what) + (profilesInFolder ? "" : ", empty folder"));
            fs::remove_all(folder);
            fs::create_directories(folder);
            if (profilesInFolder) {
                // "old" and "new" follow the order of their ids, id(0) before id(1), which a
                // rebuild is expected to keep.
                writeProfile(id(0), "old", 0);
                writeProfile(id(1), "new", 1);
                // Not profiles of this list: a file that is no profile, one naming another id.
                writeText(profilePath(id(5)), "not a profile");
                writeText(folder / "stray.Json", R"({"profilename": "x", "profileUUID": "y"})");
            }
            if (c.text) {
                writeText(listFile(), *c.text);
            }
            // The expected names tell a rebuild from the folder apart from a kept or first-start
            // list.
            const bool rebuilt = c.names == std::vector<std::string>{"old", "new"};
            ProfileList fresh;
            fresh.SetPaths(folder, defaults);
            ASSERT_TRUE(fresh.Load());

            std::vector<std::string> expected = c.names;
            // A damaged list over an empty folder ends as a first start would: one default
            // profile.
            if (rebuilt && !profilesInFolder) {
                expected = {"profile1"};  // nothing to give back
            }
            std::vector<std::string> got;
            for (const ProfileEntry& e : fresh.Entries()) {
                got.push_back(e.name);
            }
            EXPECT_EQ(got, expected);
            EXPECT_EQ(fresh.SelectedPosition(), c.select);
            const Json::Value doc = listDocument();
            ASSERT_TRUE(doc["profilelist"].isArray());
            ASSERT_EQ(doc["profilelist"].size(), expected.size());
            EXPECT_TRUE(doc["profileselect"].isInt());
            EXPECT_EQ(doc["profileselect"], c.select);
            for (int i = 0; i < fresh.Count(); ++i) {
                const Json::Value& e = doc["profilelist"][static_cast<Json::ArrayIndex>(i)];
                EXPECT_EQ(e["profilename"], expected[static_cast<std::size_t>(i)]);
                EXPECT_EQ(e["profileUUID"], fresh.UUIDOf(i));
            }
            EXPECT_TRUE(fs::is_regular_file(*fresh.SelectedProfileFile()));
            // The single-profile outcome: a fresh time-stamp id, the link members written as shown
            // and a file made from the defaults.
            if (expected == std::vector<std::string>{"profile1"}) {
                EXPECT_TRUE(isTimeStamp(fresh.UUIDOf(0)));
                EXPECT_EQ(doc["profilelist"][0]["profileislink"], 0);
                EXPECT_EQ(doc["profilelist"][0]["profilelinkmame"], "");
                EXPECT_EQ(profileFile(fresh.UUIDOf(0)), defaultsAs("profile1", fresh.UUIDOf(0)));
            } else {
                // The profiles keep their ids and their files.
                EXPECT_EQ(fresh.UUIDOf(0), id(0));
                EXPECT_EQ(fresh.UUIDOf(1), id(1));
                if (profilesInFolder) {
                    // The marker shows that a's file was kept, not overwritten with defaults.
                    EXPECT_EQ(profileFile(id(0))["Device"][0]["marker"], 0);
                }
            }
        }
    }
}

TEST_F(ProfileListModel, ListDamagedWhileRunningGetsTheLastListBack) {
    writeList({"a", "b"}, 1);
    ASSERT_TRUE(list.Load());
    // The empty text is a damage too. Each one must be replaced from the list held in memory at
    // the next write.
    for (const char* damage : {"{", "{\"profilelist\": 3}", ""}) {
        SCOPED_TRACE(damage);
        writeText(listFile(), damage);
        const int before = list.Count();
        // Copy returns the new entry's position, which is the old Count, since copies go at the
        // end.
        ASSERT_EQ(list.Copy(), before);
        EXPECT_EQ(list.NameOf(0), "a");
        // The rewritten file keeps the selection of 1 held in memory.
        EXPECT_EQ(listDocument()["profileselect"], 1);
        expectConsistent();
    }
    // With the file gone, Add still appends after the five entries. Copying b three times gave "b
    // copy", then "b copy copy", then "b copy copy copy", each time adding " copy" to a name
    // already taken. "profile1" is the first free default name.
    fs::remove(listFile());
    EXPECT_EQ(list.Add(), 5);
    EXPECT_EQ(names(), (std::vector<std::string>{"a", "b", "b copy", "b copy copy",
                                                 "b copy copy copy", "profile1"}));
    expectConsistent();
}

TEST_F(ProfileListModel, UnsafeIdsGetFreshOnesAndNeverNameFilesOutsideTheFolder) {
    // Precious files outside the device folder that a path built from an unsafe id could reach.
    writeText(temp / "data" / "victim.Json", R"({"precious": true})");
    writeText(temp / "abs.Json", R"({"precious": true})");
    const struct {
        const char* name;
        std::string id;  // JSON text of "profileUUID", empty: none
    } cases[] = {
        {"parent", R"("../victim")"},
        {"absolute", "\"" + (temp / "abs").string() + "\""},
        {"empty", R"("")"},
        {"none", ""},
        {"number", "5"},
        {"dot dot", R"("..")"},
        {"slash", R"("a/b")"},
        {"backslash", R"("a\\b")"},
        {"drive", R"("c:x")"},
        {"control", R"("a\u0001b")"},
        {"twin", R"("Alpha")"},
        {"twin without case", R"("ALPHA")"},
    };
    // The first entry is a good id. Each case below adds an entry with its name and, unless empty,
    // its raw JSON id.
    std::string text = R"({"profileselect": 1, "profilelist": [
        {"profilename": "good", "profileUUID": "Alpha"})";
    for (const auto& c : cases) {
        text += R"(, {"profilename": ")" + std::string(c.name) + "\"";
        text += c.id.empty() ? "}" : R"(, "profileUUID": )" + c.id + "}";
    }
    writeText(listFile(), text + "]}");
    writeText(profilePath("Alpha"), R"({"Device": [{"marker": 0}]})");
    // Everything outside the device folder, taken before Load, so any later write outside it
    // shows.
    const auto outside = snapshot(temp.path(), folder);

    ASSERT_TRUE(list.Load());
    // No entry is dropped: twelve cases plus "good" make 13.
    ASSERT_EQ(list.Count(), static_cast<int>(std::size(cases)) + 1);
    EXPECT_EQ(list.UUIDOf(0), "Alpha");
    // The stored selection of 1, the "parent" entry, survives its id being replaced.
    EXPECT_EQ(list.SelectedPosition(), 1);
    const Json::Value written = listDocument();  // the new ids are written at once
    for (int i = 1; i < list.Count(); ++i) {
        SCOPED_TRACE(cases[i - 1].name);
        EXPECT_EQ(list.NameOf(i), cases[i - 1].name);  // kept with its position
        EXPECT_TRUE(isTimeStamp(list.UUIDOf(i))) << list.UUIDOf(i);
        // Comparing case-insensitively, "Alpha" and "ALPHA" are twins of the good id, so they get
        // fresh ids too.
        EXPECT_EQ(written["profilelist"][i]["profileUUID"], list.UUIDOf(i));
    }

    // Every operation on them stays inside the folder.
    for (int i = 1; i < list.Count(); ++i) {
        ASSERT_TRUE(list.Select(i));
        EXPECT_EQ(list.SelectedProfileFile()->parent_path(), folder);
    }
    expectConsistent();
    // These act on the selected profile, the last one selected in the loop above, or on the chosen
    // id.
    EXPECT_EQ(list.Rename("renamed"), RenameResult::Renamed);
    EXPECT_TRUE(list.Reset(list.UUIDOf(1)));
    EXPECT_GE(list.Copy(list.UUIDOf(2)), 0);
    EXPECT_GE(list.Delete(list.UUIDOf(3)), 0);
    EXPECT_EQ(list.Export(folder / "export.json"), ExportResult::Exported);
    // Nothing outside the device folder was created, changed or removed.
    EXPECT_EQ(snapshot(temp.path(), folder), outside);
    // The good profile's content survives the operations on its twins.
    EXPECT_EQ(profileFile("Alpha")["Device"][0]["marker"], 0);
    expectConsistent();

    const struct {
        std::string uuid;
        std::optional<fs::path> file;
    } paths[] = {
        {"../victim", std::nullopt},
        {(temp / "abs").string(), std::nullopt},
        {"..", std::nullopt},
        {"", std::nullopt},
        {"a/b", std::nullopt},
        {"a\\b", std::nullopt},
        {"c:x", std::nullopt},
        {"a..b", folder / "a..b.Json"},
        {"Alpha", folder / "Alpha.Json"},
    };
    for (const auto& p : paths) {
        // Ids with a path separator, a drive colon, a whole ".." part, an absolute path or no text
        // map to no file. "a..b" is a plain name and is allowed.
        EXPECT_EQ(list.ProfileFileOf(p.uuid), p.file) << p.uuid;
    }
}

TEST_F(ProfileListModel, OperationsWorkOnTheChosenProfileElseTheSelectedOne) {
    const struct {
        const char* what;
        std::string chosen;
        // target is the position expected to be acted on. An id that is not listed falls back to
        // the selected position 2.
        int target;
    } cases[] = {
        {"chosen", id(0), 0},
        {"none chosen", "", 2},
        {"chosen one gone", "2099_01_01_00_00_00_000", 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(folder);
        fs::create_directories(folder);
        writeList({"a", "b", "c"}, 2);
        ProfileList l;
        l.SetPaths(folder, defaults);
        ASSERT_TRUE(l.Load());
        const std::string name = l.NameOf(c.target);

        // The copy goes at the end (position 3) and is named after the target with " copy".
        EXPECT_EQ(l.Copy(c.chosen), 3);
        EXPECT_EQ(l.NameOf(3), name + " copy");
        // The copied marker shows which profile's content was copied.
        EXPECT_EQ(files::ReadJsonDocument(*l.ProfileFileOf(l.UUIDOf(3)))["Device"][0]["marker"],
                  c.target);
        EXPECT_EQ(l.SelectedUUID(), id(2));

        EXPECT_EQ(l.Rename("renamed", c.chosen), RenameResult::Renamed);
        EXPECT_EQ(l.NameOf(c.target), "renamed");
        EXPECT_EQ(profileFile(id(c.target))["profilename"], "renamed");
        // Changing only the case of its own name does not count as a clash.
        EXPECT_EQ(l.Rename("RENAMED", c.chosen), RenameResult::Renamed);  // its own name
        // "B" clashes with "b", and "A" with "a", regardless of case. The name picked always
        // belongs to a profile other than the target.
        EXPECT_EQ(l.Rename(c.target == 0 ? "B" : "A", c.chosen), RenameResult::NameInUse);
        // A space and an ideographic space together count as blank.
        EXPECT_EQ(l.Rename(" \u3000", c.chosen), RenameResult::Blank);
        // The failed renames left the last good name in place.
        EXPECT_EQ(l.NameOf(c.target), "RENAMED");

        EXPECT_TRUE(l.Reset(c.chosen));
        EXPECT_EQ(profileFile(id(c.target)), defaultsAs(l.NameOf(c.target), id(c.target)));

        // Delete selects the profile before the removed one.
        const int next = c.target == 0 ? 0 : c.target - 1;
        EXPECT_EQ(l.Delete(c.chosen), next);
        EXPECT_FALSE(fs::exists(profilePath(id(c.target))));
        // One copy added and one profile deleted leave three. With the target at 0, next is 0; at
        // 2, it is 1.
        EXPECT_EQ(l.Count(), 3);
        EXPECT_EQ(l.SelectedPosition(), next);
        EXPECT_EQ(listDocument()["profileselect"], next);
    }
}

TEST_F(ProfileListModel, AddRecordsTheNewProfileAsStoredSelectionOnly) {
    // "profile1" is taken, so Add is expected to choose "profile2".
    writeList({"profile1", "Profile3"}, 1);
    ASSERT_TRUE(list.Load());
    EXPECT_EQ(list.Add(), 2);
    EXPECT_EQ(list.NameOf(2), "profile2");
    EXPECT_EQ(profileFile(list.UUIDOf(2)), defaultsAs("profile2", list.UUIDOf(2)));
    EXPECT_EQ(listDocument()["profileselect"], 2);  // the caller selects it …
    EXPECT_EQ(list.SelectedUUID(), id(1));          // … the device still has the old one
    EXPECT_TRUE(list.Select(2));
    EXPECT_EQ(list.SelectedUUID(), list.UUIDOf(2));

    // Fills the list up to kMaxAddedProfiles entries.
    while (list.Count() < kMaxAddedProfiles) {
        ASSERT_GE(list.Add(), 0);
    }
    const std::string full = readText(listFile());
    // A full list refuses with -1 and leaves the file as it was.
    EXPECT_EQ(list.Add(), -1);
    EXPECT_EQ(readText(listFile()), full);
    expectConsistent();
}

TEST(ProfileListWithoutFolder, TouchesNoFile) {
    TempFolder temp;
    const fs::path profile = temp / "p.json";
    writeText(profile, R"({"profilename": "p", "profileUUID": "q"})");
    ProfileList list;
    // With no folder, every operation below fails with its own "nothing there" result.
    list.SetPaths({}, temp / "defaults.Json");
    EXPECT_FALSE(list.Load());
    EXPECT_EQ(list.ListFilePath(), fs::path());
    EXPECT_FALSE(list.Select(0));
    EXPECT_EQ(list.Add(), -1);
    EXPECT_EQ(list.Copy(), -1);
    EXPECT_EQ(list.Delete(), -1);
    EXPECT_EQ(list.Rename("x"), RenameResult::NoProfile);
    EXPECT_EQ(list.Import(profile), ImportResult::NoList);
    EXPECT_EQ(list.Export(temp / "out.json"), ExportResult::NoProfile);
    EXPECT_FALSE(list.Reset());
    EXPECT_FALSE(list.ProfileFileOf("q"));
    EXPECT_FALSE(list.SelectedProfileFile());
    EXPECT_EQ(list.Count(), 0);
    // Only the test's own file remains: no list file, no defaults and no export were written.
    EXPECT_EQ(temp.entries(), std::vector<std::string>{"p.json"});
}

// The model is linked by korvanectl: nothing in profile/ outside panels/ may use the UI.
TEST(ProfileListSources, IncludeNoUserInterface) {
    // The source tree is found through this environment variable. Without it the test fails rather
    // than passing with nothing checked.
    const char* source = std::getenv("KORVANE_SOURCE_DIR");
    ASSERT_NE(source, nullptr);
    const fs::path folder = fs::path(source) / "profile";
    // Matches includes of ui/ or platform/qt/ paths, and of headers made of Q and letters only, in
    // either bracket style.
    static const std::regex uiInclude(R"re(#\s*include\s*[<"](ui/|platform/qt/|Q[A-Za-z]*[>"]))re");
    int checked = 0;
    // directory_iterator does not recurse, so the panels/ subfolder is not scanned.
    for (const auto& e : fs::directory_iterator(folder)) {
        const std::string ext = e.path().extension().string();
        if (!e.is_regular_file() || (ext != ".h" && ext != ".cpp")) {
            continue;
        }
        ++checked;
        EXPECT_FALSE(std::regex_search(readText(e.path()), uiInclude)) << e.path();
    }
    EXPECT_TRUE(fs::is_regular_file(folder / "profile_list.h"));
    // Together with the header check, keeps a wrong or empty folder from passing with no file
    // checked.
    EXPECT_GT(checked, 0);
}

}  // namespace
}  // namespace korvane::profile
