/*
 * Checks that a project survives the trip to disk and back: saved bytes are compared with fixture
 * files, and loaded projects with ones built in code. Small JSON texts written to a temporary
 * folder then show which input is filled in with defaults, which is dropped or kept as it stands,
 * and which is refused with ProjectError. The remaining tests cover what a failed save leaves
 * behind, where a save goes, and the order of the dictionary's keys. Each test that writes uses
 * its own QTemporaryDir, so the fixtures are only read.
 */
#include "core/model/model.h"
#include "tests/support/full_disk.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using namespace orvanta;
using Json = nlohmann::ordered_json;

namespace {

QString fixture(const char* name)
{
    return QStringLiteral(ORVANTA_FIXTURES "/model/") + QString::fromUtf8(name);
}

// Uses EXPECT_TRUE because ASSERT_TRUE can only be used in a function returning void. If the file
// cannot be opened, the failure is recorded and an empty array comes back, so a comparison of two
// unreadable files would still be reported.
QByteArray read_bytes(const QString& path)
{
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    return file.readAll();
}

// Replaces whatever the file held, which lets the table tests reuse one path for every row.
// ASSERT_TRUE leaves only this helper, so the calling test runs on after a failed open. The bytes
// reach the disk when the QFile is destroyed on return, before the caller loads the file.
void write_bytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// Sets a fixed id, because the ids are part of the bytes and of the equality checks made against
// the fixture.
std::shared_ptr<Element> element_with_id(Element e, const char* id)
{
    e.id = QString::fromUtf8(id);
    return std::make_shared<Element>(std::move(e));
}

// The project of golden_full.tvlx, built field by field, so that the writer is judged against a
// file laid out by hand rather than against its own reader.
Project golden_project()
{
    Project p;
    p.name = QStringLiteral("מעדניית \"הכרמל\"");
    p.fields = { { "שם מוצר", "שם", "חומוס ביתי" }, { "מחיר", "", "₪12.9" } };
    p.datasource = DataSource { "C:\\data\\מחירים.xlsx", "גיליון1", 2 };
    p.name_column = QStringLiteral("שם");
    p.assets.push_back({ "0a1b2c3d", AssetEntry { { { "name", "logo.png" }, { "data", "iVBORw0KGgo=" } } } });

    auto shelf = std::make_shared<Template>();
    shelf->name = QStringLiteral("מחיר מדף");
    shelf->height = 30;
    shelf->printer = QStringLiteral("TSC TE200");
    shelf->mode = QStringLiteral("tspl");
    shelf->offset_y = -0.5;
    shelf->columns = 2;
    shelf->side_margin = 1.5;
    shelf->id = QStringLiteral("5e6f7a8b");
    // The text mixes a line feed, a tab, a backslash and the control character U+0001, which JSON
    // strings can hold only in escaped form. The width is given as the integer 47 and y as the
    // float 1.0, a difference that has to reach the file.
    shelf->elements.push_back(
        element_with_id(Element { .type = "text",
                            .x = 1.5,
                            .y = 1.0,
                            .w = 47,
                            .h = 8.5,
                            .source = "mixed",
                            .text = QStringLiteral("שורה 1\nשורה\t2 \\ \u0001 {{מחיר}}"),
                            .size = 14,
                            .bold = true,
                            .fit = "wrap",
                            .min_size = 6 },
            "9c0d1e2f"));
    // These numbers sit at the edges of number formatting: 0.1 + 0.2 needs 17 digits,
    // 0.30000000000000004, to read back as the same double, 0.0001 is still written plainly, and
    // 1e-05 takes an exponent.
    shelf->elements.push_back(element_with_id(Element { .type = "image",
                                                  .x = 0.1 + 0.2,
                                                  .y = 0.0001,
                                                  .w = 1e-05,
                                                  .rotation = 90,
                                                  .locked = true,
                                                  .asset = "0a1b2c3d" },
        "3a4b5c6d"));
    p.templates.push_back(shelf);

    auto blank = std::make_shared<Template>();
    blank->name = QStringLiteral("ריקה");
    blank->width = 100.25;
    // Large enough for the exponent form, 1e+16, in the shortest text of a double.
    blank->height = 1e16;
    blank->dpi = 300;
    blank->rotate180 = true;
    blank->counter_start = -5;
    blank->counter_step = 10;
    blank->safe_margin = 0;
    blank->media = QStringLiteral("printer");
    blank->fill_order = QStringLiteral("ltr");
    blank->id = QStringLiteral("ffffffff");
    p.templates.push_back(blank);
    return p;
}

} // namespace

// Saving to an explicit target also makes it the project's path, and no ".tmp" file may stay
// beside it. The project is a local copy and not const, because save changes it.
TEST(ProjectFile, SavedBytesMatchTheHandLaidFiles)
{
    QTemporaryDir dir;
    struct Case {
        const char* fixture;
        // A plain function pointer is enough, since the lambda in row 1 captures nothing.
        Project (*make)();
    } cases[] = {
        /* 0 */ { "golden_full.tvlx", golden_project },
        /* 1 */ { "golden_empty.tvlx", [] { return Project(); } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fixture);
        Project project = c.make();
        const QString target = dir.filePath(QString::fromUtf8(c.fixture));
        project.save(target);
        EXPECT_EQ(read_bytes(target), read_bytes(fixture(c.fixture)));
        EXPECT_EQ(project.path, target);
        EXPECT_FALSE(QFile::exists(target + ".tmp"));
    }
}

// Load followed by save must not change a single byte, so ids, number forms and key order all have
// to come through reading unchanged.
TEST(ProjectFile, LoadThenSaveIsByteIdenticalAndKeepsIdentifiers)
{
    QTemporaryDir dir;
    for (const char* name : { "golden_full.tvlx", "golden_empty.tvlx" }) {
        SCOPED_TRACE(name);
        Project loaded = Project::load(fixture(name));
        EXPECT_EQ(loaded.path, fixture(name));
        const QString copy = dir.filePath(QStringLiteral("copy.tvlx"));
        loaded.save(copy);
        EXPECT_EQ(read_bytes(copy), read_bytes(fixture(name)));
        Project again = Project::load(copy);
        again.path = loaded.path;
        EXPECT_TRUE(again == loaded);
    }
    Project loaded = Project::load(fixture("golden_full.tvlx"));
    Project built = golden_project();
    // The built project was never loaded or saved and so has no path of its own; copying it leaves
    // only the contents to differ.
    built.path = loaded.path;
    EXPECT_TRUE(loaded == built);
    const auto& text = loaded.templates[0]->elements[0];
    EXPECT_EQ(text->id, "9c0d1e2f");
    // A number remembers whether it was written as an integer. If 47 came back as a plain double,
    // the next save could write 47.0 and the files would no longer match.
    EXPECT_TRUE(text->w.is_integer());
    EXPECT_FALSE(text->x.is_integer());
    EXPECT_EQ(loaded.templates[1]->id, "ffffffff");
    EXPECT_EQ(loaded.assets[0].first, "0a1b2c3d");
}

// Each row pairs a JSON text with a check of the loaded project. Missing keys take defaults,
// unknown keys of an element are dropped, and the members of an asset are kept as they are. After
// its check, the row is also saved and loaded again.
TEST(ProjectFile, ReadingRulesForMissingAndExtraKeys)
{
    // Shared by rows 9 to 12, where the data source is an empty string, false, 0 or an empty
    // array. Only such empty values count as none: a text like "a.csv" is refused as damaged in a
    // later test.
    const auto no_data_source = [](const Project& p) {
        EXPECT_FALSE(p.datasource);
        EXPECT_TRUE(p.to_dict()["datasource"].is_null());
    };
    struct Case {
        const char* json;
        void (*check)(const Project&);
    } cases[] = {
        /* 0 only the tag */
        { R"({"format": "tarvel-mirelune"})",
            [](const Project& p) {
                EXPECT_EQ(p.name, "פרויקט");
                EXPECT_TRUE(p.fields.empty() && p.assets.empty() && p.templates.empty());
                EXPECT_FALSE(p.datasource);
            } },
        /* 1 another version loads alike */
        { R"({"format": "tarvel-mirelune", "version": 2, "name": "x"})",
            [](const Project& p) { EXPECT_EQ(p.name, "x"); } },
        /* 2 element with a key of a later version: dropped */
        { R"({"format": "tarvel-mirelune", "templates": [{"elements": [{"type": "rect", "glow": 3, "x": 7}]}]})",
            [](const Project& p) {
                ASSERT_EQ(p.templates.size(), 1u);
                EXPECT_EQ(p.templates[0]->elements[0]->type, "rect");
                EXPECT_EQ(p.templates[0]->elements[0]->x, 7.0);
                // The input names only type and x besides the unknown key, yet 27 keys come out,
                // as defaults fill in the others. Carrying "glow" along would change the count.
                EXPECT_EQ(p.templates[0]->elements[0]->to_dict().size(), 27u);
            } },
        /* 3 null and empty data sources */
        { R"({"format": "tarvel-mirelune", "datasource": null})",
            [](const Project& p) { EXPECT_FALSE(p.datasource); } },
        /* 4 */
        { R"({"format": "tarvel-mirelune", "datasource": {}})",
            [](const Project& p) { EXPECT_FALSE(p.datasource); } },
        /* 5 only a path */
        { R"({"format": "tarvel-mirelune", "datasource": {"path": "a.csv"}})",
            [](const Project& p) {
                ASSERT_TRUE(p.datasource);
                // The two members missing from the file become an empty string and 1.
                EXPECT_EQ(*p.datasource, (DataSource { "a.csv", "", 1 }));
            } },
        /* 6 a whole float in an integer field */
        { R"({"format": "tarvel-mirelune", "templates": [{"dpi": 300.0, "columns": 2}]})",
            [](const Project& p) { EXPECT_EQ(p.templates[0]->dpi, 300); } },
        /* 7 a picture that is not Base64 does not cost the rest of the project; it fails when drawn */
        { R"({"format": "tarvel-mirelune", "assets": {"k": {"name": "a.png", "data": "abc"}}, "templates": [{}]})",
            [](const Project& p) {
                EXPECT_EQ(p.templates.size(), 1u);
                EXPECT_EQ(p.asset("k")->name(), "a.png");
                // Base64 comes in groups of four characters and "abc" has three. The error is
                // raised when the bytes are asked for, not during loading.
                EXPECT_THROW(p.asset_bytes("k"), ProjectError);
            } },
        /* 8 a later duplicate key wins */
        { R"({"format": "tarvel-mirelune", "name": "a", "name": "b"})",
            [](const Project& p) { EXPECT_EQ(p.name, "b"); } },
        /* 9 every empty or false value means no data source, saved again as null */
        { R"({"format": "tarvel-mirelune", "datasource": ""})", no_data_source },
        /* 10 */ { R"({"format": "tarvel-mirelune", "datasource": false})", no_data_source },
        /* 11 */ { R"({"format": "tarvel-mirelune", "datasource": 0})", no_data_source },
        /* 12 */ { R"({"format": "tarvel-mirelune", "datasource": []})", no_data_source },
        /* 13 asset members are not examined: a later version's member of another type is kept */
        { R"({"format": "tarvel-mirelune", "assets": {"k": {"name": "a.png", "size": 1, "meta": {"w": [2.5, null]},
              "data": "iVBORw0KGgo="}}})",
            [](const Project& p) {
                EXPECT_EQ(p.asset("k")->name(), "a.png");
                EXPECT_TRUE(p.asset_bytes("k"));
                // An ordered_json object compares its keys in sequence, so this also checks that
                // the asset's members kept their order.
                EXPECT_EQ(p.to_dict()["assets"],
                    Json::parse(R"({"k": {"name": "a.png", "size": 1, "meta": {"w": [2.5, null]},
                        "data": "iVBORw0KGgo="}})"));
            } },
        /* 14 picture data of another type loads, and fails only when drawn */
        { R"({"format": "tarvel-mirelune", "assets": {"k": {"name": "a.png", "data": 5}}})",
            [](const Project& p) {
                EXPECT_THROW(p.asset_bytes("k"), ProjectError);
                EXPECT_EQ(p.to_dict()["assets"]["k"]["data"], Json(5));
            } },
    };
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("p.tvlx"));
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(i);
        write_bytes(path, cases[i].json);
        Project loaded = Project::load(path);
        cases[i].check(loaded);
        // What was kept is written and read back alike.
        loaded.save(path);
        // Templates that came without an id, as in rows 2, 6 and 7, were given one by the first
        // load. The save must store it, because the next load would otherwise make up a different
        // one and the dictionaries would not match.
        EXPECT_EQ(Project::load(path).to_dict(), loaded.to_dict());
    }
}

// The file is not saved between the two loads, so each load has to make up an id. Such an id is
// therefore stable only once the project has been saved.
TEST(ProjectFile, TemplateWithoutIdGetsANewOneOnEveryLoad)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("p.tvlx"));
    write_bytes(path, R"({"format": "tarvel-mirelune", "templates": [{"name": "a"}]})");
    const QString first = Project::load(path).templates[0]->id;
    const QString second = Project::load(path).templates[0]->id;
    EXPECT_EQ(first.size(), 8);
    EXPECT_NE(first, second);
}

// Two messages are told apart. Well-formed JSON that is not an object with the exact format tag is
// not a project at all; text that cannot be parsed, or a tagged project with an unacceptable
// member, is damaged. The numeric rows mark the limits: 99999999999 is beyond a 32-bit int, 1e400
// beyond a double, and 18446744073709551615 beyond a signed 64-bit integer.
TEST(ProjectFile, DamagedFilesAreRefusedWithAHebrewMessage)
{
    const QByteArray golden = read_bytes(fixture("golden_full.tvlx"));
    const QString not_project = QStringLiteral("הקובץ אינו פרויקט אורבנטה");
    const QString damaged = QStringLiteral("קובץ הפרויקט פגום");
    // Wraps one member in an object with a valid format tag, so the refusal can only come from
    // that member.
    auto with
        = [](const char* member) { return QByteArray(R"({"format": "tarvel-mirelune", )") + member + "}"; };
    struct Case {
        QByteArray bytes;
        QString message; // the start of the error's text
    } cases[] = {
        /* 0 empty */ { "", damaged },
        /* 1 truncated */ { golden.left(golden.size() / 2), damaged },
        /* 2 not JSON */ { "שלום", damaged },
        /* 3 ill-formed UTF-8 */ { "{\"format\": \"tarvel-mirelune\", \"name\": \"\xff\"}", damaged },
        /* 4 Windows-1255 Hebrew */
        { "{\"format\": \"tarvel-mirelune\", \"name\": \"\xf9\xec\xe5\xed\"}", damaged },
        /* 5 byte-order mark */ { "\xEF\xBB\xBF" + golden, damaged },
        /* 6 top level array */ { "[1, 2]", not_project },
        /* 7 no format */ { R"({"name": "x"})", not_project },
        /* 8 letter case */ { R"({"format": "Tarvel-Mirelune"})", not_project },
        /* 9 format not text */ { R"({"format": 1})", not_project },
        /* 10 name not text */ { with(R"("name": 5)"), damaged },
        /* 11 null fields */ { with(R"("fields": null)"), damaged },
        /* 12 field extra key */ { with(R"("fields": [{"name": "a", "width": 1}])"), damaged },
        /* 13 field without name */ { with(R"("fields": [{"column": "a"}])"), damaged },
        /* 14 data source text */ { with(R"("datasource": "a.csv")"), damaged },
        /* 15 data source extra key */ { with(R"("datasource": {"path": "a.csv", "kind": "csv"})"), damaged },
        /* 16 width as text */ { with(R"("templates": [{"width": "50"}])"), damaged },
        /* 17 null template */ { with(R"("templates": [null])"), damaged },
        /* 18 element without type */ { with(R"("templates": [{"elements": [{"x": 1}]}])"), damaged },
        /* 19 null position */
        { with(R"("templates": [{"elements": [{"type": "text", "x": null}]}])"), damaged },
        /* 20 huge dpi */ { with(R"("templates": [{"dpi": 1e30}])"), damaged },
        /* 21 columns beyond int */ { with(R"("templates": [{"columns": 99999999999}])"), damaged },
        /* 22 fraction in integer */ { with(R"("templates": [{"dpi": 203.5}])"), damaged },
        /* 23 number overflow */ { with(R"("templates": [{"width": 1e400}])"), damaged },
        /* 24 flag as text */ { with(R"("templates": [{"rotate180": "false"}])"), damaged },
        /* 25 asset not an object */ { with(R"("assets": {"k": 5})"), damaged },
        /* 26 null assets */ { with(R"("assets": null)"), damaged },
        /* 27 elements object */ { with(R"("templates": [{"elements": {}}])"), damaged },
        /* 28 integer too large to keep */
        { with(R"("templates": [{"width": 18446744073709551615}])"), damaged },
        /* 29 deep nesting */
        { with(("\"templates\": [" + std::string(100000, '[') + std::string(100001, ']')).c_str()), damaged },
    };
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bad.tvlx"));
    // Stands for the project already open when a bad file is picked. Each row tries to assign over
    // it, and since load throws before the assignment takes place, it must still equal the state
    // recorded in before.
    Project current = Project::load(fixture("golden_full.tvlx"));
    const Json before = current.to_dict();
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(i);
        write_bytes(path, cases[i].bytes);
        try {
            current = Project::load(path);
            // Reached only if the load wrongly succeeds; without it, a row that loads could pass
            // unnoticed.
            ADD_FAILURE() << "loaded";
        } catch (const ProjectError& error) {
            // Only the start is compared, so the message may go on with details of the fault.
            EXPECT_TRUE(error.message().startsWith(cases[i].message)) << error.message().toStdString();
        }
        EXPECT_EQ(current.to_dict(), before);
        EXPECT_EQ(read_bytes(path), cases[i].bytes); // loading never touches the file
    }
}

// The second path is the temporary folder itself: it exists, but cannot be read as a file.
TEST(ProjectFile, MissingFileAndFolderAreRefused)
{
    QTemporaryDir dir;
    for (const QString& path : { dir.filePath(QStringLiteral("none.tvlx")), dir.path() }) {
        SCOPED_TRACE(path.toStdString());
        EXPECT_THROW(Project::load(path), ProjectError);
    }
}

// A save either replaces the target completely or leaves the old file, the project's path and the
// folder as they were. The checks after each failure cover these in turn.
TEST(ProjectFile, FailedSaveKeepsTheOldFileAndPath)
{
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("shop.tvlx"));
    Project project = Project::load(fixture("golden_full.tvlx"));
    project.save(target);
    const QByteArray old_bytes = read_bytes(target);
    // Makes the new contents differ from the saved ones; otherwise the byte comparison below would
    // pass even if the file had been overwritten.
    project.name = QStringLiteral("שונה");

    // A full disk makes the write fail, even for root.
    project.path = QStringLiteral("/elsewhere.tvlx");
    {
        // Lives in its own block, so that it is destroyed before the target is read back.
        const orvanta::testing::FullDisk full_disk;
        EXPECT_THROW(project.save(target), ProjectError);
    }
    EXPECT_EQ(read_bytes(target), old_bytes);
    // The path moves to the new target only when a save succeeds, so after a failure it still
    // holds the value set above.
    EXPECT_EQ(project.path, "/elsewhere.tvlx");
    EXPECT_EQ(QDir(dir.path()).entryList({ QStringLiteral("*.tmp") }), QStringList()); // removed again

    // A value JSON cannot hold would make the file unreadable: refused before anything is written.
    project.templates[0]->width = std::nan("");
    EXPECT_THROW(project.save(target), ProjectError);
    EXPECT_EQ(read_bytes(target), old_bytes);
    EXPECT_EQ(QDir(dir.path()).entryList({ QStringLiteral("*.tmp") }), QStringList());

    EXPECT_THROW(project.save(dir.filePath(QStringLiteral("no/such/folder.tvlx"))), ProjectError);
}

// An empty argument means the same as none: both fall back to the project's path, and with that
// empty too the save is refused. A path given explicitly replaces the stored one, so a later save
// without an argument would go to other.tvlx.
TEST(ProjectFile, SaveTargetComesFromTheArgumentOrThePath)
{
    QTemporaryDir dir;
    Project project;
    try {
        project.save();
        ADD_FAILURE();
    } catch (const ProjectError& error) {
        EXPECT_EQ(error.message(), "לא הוגדר נתיב שמירה");
    }
    EXPECT_THROW(project.save(QString()), ProjectError);
    project.path = dir.filePath(QStringLiteral("own.tvlx"));
    project.save(QString());
    EXPECT_TRUE(QFile::exists(project.path));
    const QString other = dir.filePath(QStringLiteral("other.tvlx"));
    project.save(other);
    EXPECT_EQ(project.path, other);
}

// Templates hold their elements through shared pointers, so the dictionary has to copy the values
// out. A change to the element must not reach an existing snapshot, nor a change to the snapshot
// reach the template.
TEST(ProjectFile, DictionaryFormIsASeparateValue)
{
    Template t;
    t.elements.push_back(std::make_shared<Element>(Element { .type = "text" }));
    Json snapshot = t.to_dict();
    t.elements[0]->x = 9.0;
    // 2.0 is the default x, taken before the element was moved to 9.0.
    EXPECT_EQ(snapshot["elements"][0]["x"], 2.0);
    snapshot["name"] = "x";
    EXPECT_EQ(t.name, "מדבקה");
    // Keys in field order.
    std::vector<std::string> keys;
    for (auto it = snapshot.begin(); it != snapshot.end(); ++it)
        keys.push_back(it.key());
    // ordered_json keeps keys in the order they were inserted, and files are written in that
    // order. Moving a key would change the bytes of saved projects and break the comparison with
    // the fixtures.
    EXPECT_EQ(keys,
        (std::vector<std::string> { "name", "width", "height", "dpi", "printer", "mode", "offset_x",
            "offset_y", "rotate180", "counter_start", "counter_step", "safe_margin", "columns", "col_gap",
            "side_margin", "row_gap", "media", "fill_order", "id", "elements" }));
}
