/*
 * Checks how a station's settings file is loaded, saved and cleared of plain keys, and how project
 * ids are derived from paths. The fixture tests put raw bytes in remote.json under a temporary
 * home, pass them through load_config, open_station_key and save_config, and compare both the JSON
 * in memory and the bytes on disk. They share a fake secret store whose counters and lock flag
 * show when a key is sealed or opened. Loading leaves a sealed key sealed, so open_station_key has
 * to run before the station counts as registered.
 */
#include "core/remote/station_config.h"

#include "platform/secret_store.h"
#include "tests/support/fake_secret_store.h"
#include "tests/support/full_disk.h"
#include "tests/support/temp_environment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <gtest/gtest.h>

using namespace orvanta;
using orvanta::testing::FakeSecretStore;
using orvanta::testing::read_all;
using orvanta::testing::ScopedSecretStore;
using orvanta::testing::TempHome;

namespace {

class StationConfigTest : public ::testing::Test {
protected:
    TempHome home;
    std::shared_ptr<FakeSecretStore> store = std::make_shared<FakeSecretStore>();
    // Members are built in declaration order, so the store must stand above this line. The fixture
    // keeps its own shared pointer, which lets a test read the counters or set the lock while the
    // code under test uses the same object.
    ScopedSecretStore scoped { store };

    QString file() const { return QDir(home.file(".tarvel-mirelune")).filePath("remote.json"); }
    // Opening with WriteOnly truncates, so each call replaces the whole file, and the QFile closes
    // on return, before a load can read it. A failed ASSERT leaves only this helper; the calling
    // test runs on.
    void write(const QByteArray& bytes) const
    {
        QDir().mkpath(home.file(".tarvel-mirelune"));
        QFile out(file());
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(bytes);
    }
};

} // namespace

TEST_F(StationConfigTest, LoadFillsDefaultsAndKeepsWhatIsThere)
{
    const std::string defaults
        = R"({"base":")" + DEFAULT_BASE.toStdString() + R"(","accepting":false,"projects":{}})";
    struct Case {
        std::optional<QByteArray> file; // none: no file at all
        std::string expected; // compact JSON in member order
    };
    // Members already in the file keep their places and missing defaults are appended in the order
    // base, accepting, projects. Case 1 therefore starts with accepting, and case 8 ends with base
    // and accepting. A null value counts as present, as accepting in case 7 shows. Text that does
    // not parse, or parses to something other than an object, gives the plain defaults.
    const std::vector<Case> cases = {
        /*0*/ { std::nullopt, defaults },
        /*1*/
        { QByteArray(R"({"accepting": true})"),
            R"({"accepting":true,"base":")" + DEFAULT_BASE.toStdString() + R"(","projects":{}})" },
        /*2*/ { QByteArray("not json"), defaults },
        /*3*/ { QByteArray("{\"base\": \"\xff\xfe\"}"), defaults },
        /*4*/ { QByteArray("[1, 2]"), defaults },
        /*5*/ { QByteArray("42"), defaults },
        /*6*/ { QByteArray("null"), defaults },
        /*7*/
        { QByteArray(R"({"accepting": null, "zz": [1, {"a": 2}], "base": "https://x/y"})"),
            R"({"accepting":null,"zz":[1,{"a":2}],"base":"https://x/y","projects":{}})" },
        /*8*/
        { QByteArray("{\r\n \"projects\": {\"p1\": \"/a\"},\r\n \"station_id\": \"s\"\r\n}"),
            R"({"projects":{"p1":"/a"},"station_id":"s","base":")" + DEFAULT_BASE.toStdString()
                + R"(","accepting":false})" },
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        // Clears what the previous case wrote, so that case 0 would still see no file if the cases
        // were reordered.
        QFile::remove(file());
        if (cases[i].file) write(*cases[i].file);
        const QByteArray before = read_all(file());
        const StationConfigPtr c = load_config();
        EXPECT_EQ(c->data.dump(), cases[i].expected) << "case " << i;
        EXPECT_EQ(read_all(file()), before) << "case " << i << ": loading never writes";
        // A null and an empty QByteArray compare equal, so the byte comparison alone would miss an
        // empty file created by loading.
        EXPECT_EQ(QFile::exists(file()), cases[i].file.has_value()) << "case " << i;
    }
}

TEST_F(StationConfigTest, SaveWritesTheExactLayoutOwnerOnlyThroughATemporaryFile)
{
    StationConfig c(
        Json::parse(R"({"base": "https://r/api", "accepting": true, "projects": {"pab": "/tmp/שלום/a.tvlx"},
        "extra": [], "odd": {}, "n": 1.5})"));
    save_config(c);
    // Pins the layout byte for byte: one space of indent a level, empty containers on one line,
    // Hebrew as plain UTF-8 without escapes, and no newline at the end.
    EXPECT_EQ(read_all(file()).toStdString(),
        "{\n \"base\": \"https://r/api\",\n \"accepting\": true,\n \"projects\": {\n  \"pab\": "
        "\"/tmp/שלום/a.tvlx\"\n },\n"
        " \"extra\": [],\n \"odd\": {},\n \"n\": 1.5\n}");
    // Qt reports the owner's rights under both the User and the Owner flags, so both are masked
    // off. Any bit left over, such as execute or group read, fails the test.
    EXPECT_EQ(QFile::permissions(file())
            & ~(QFile::ReadUser | QFile::WriteUser | QFile::ReadOwner | QFile::WriteOwner),
        QFile::Permissions());
    EXPECT_FALSE(QFile::exists(file() + ".tmp"));

    // A save that fails (the disk is full) leaves the old content and reaches the caller.
    const QByteArray before = read_all(file());
    // The value has to differ from the saved one, or a save that went through by mistake would
    // leave the same bytes and pass unnoticed.
    c.data["accepting"] = false;
    {
        const orvanta::testing::FullDisk full_disk;
        EXPECT_ANY_THROW(save_config(c));
    }
    EXPECT_EQ(read_all(file()), before);
}

TEST_F(StationConfigTest, KeyIsNeverWrittenInTheClear)
{
    write(R"({"base": "https://r", "station_id": "st-9", "station_key": "SECRET-KEY"})");
    StationConfigPtr c = load_config();
    EXPECT_EQ(c->data["station_key"], "SECRET-KEY"); // an older file's clear key is read
    EXPECT_TRUE(c->registered());
    save_config(*c);
    const QByteArray saved = read_all(file());
    EXPECT_FALSE(saved.contains("SECRET-KEY"));
    EXPECT_TRUE(saved.contains("\"station_key\": {\n  \"protected\": \"fake:"));
    // An unchanged key is not protected again, so the bytes stay the same.
    save_config(*c);
    EXPECT_EQ(read_all(file()), saved);
    EXPECT_EQ(store->protects.load(), 1);
    // Loading asks nothing of the store; a worker opens the key.
    c = load_config();
    // After a load the key is still the object with its protected token, so registered() stays
    // false until open_station_key swaps in the clear text.
    EXPECT_EQ(store->unprotects.load(), 0);
    EXPECT_FALSE(c->registered());
    EXPECT_TRUE(open_station_key(*c));
    EXPECT_EQ(c->data["station_key"], "SECRET-KEY");
    EXPECT_TRUE(c->registered());
    save_config(*c);
    EXPECT_EQ(read_all(file()), saved);
    EXPECT_EQ(store->protects.load(), 1) << "an opened key is saved in the form it was opened from";
}

// Found, gone, or there but not readable now: only "gone" lets the station register anew.
TEST_F(StationConfigTest, OpeningTheKeyKeepsAReferenceTheStoreCannotReadNow)
{
    struct Case {
        QByteArray token;
        bool locked;
        // The return value of open_station_key, which means the matter is settled and not that a
        // key was found: case 1 returns true although the key was dropped.
        bool opens;
        Json key; // in memory afterwards; null when dropped
        bool waiting;
    };
    const QByteArray good = "fake:" + FakeSecretStore::reversed("K-1").toBase64();
    // The lock outweighs the token. The same foreign token is dropped in case 1, where the store
    // can answer, and kept in case 3, where it cannot.
    const std::vector<Case> cases = {
        /*0*/ { good, false, true, "K-1", false },
        /*1*/ { "other:zzz", false, true, Json(), false },
        /*2*/ { good, true, false, Json { { "protected", good.toStdString() } }, true },
        /*3*/ { "other:zzz", true, false, Json { { "protected", "other:zzz" } }, true },
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        const std::string text = R"({"station_id": "st-9", "station_key": {"protected": ")"
            + cases[i].token.toStdString() + R"("}, "accepting": true})";
        write(QByteArray::fromStdString(text));
        const QByteArray before = read_all(file());
        store->locked = cases[i].locked;
        StationConfigPtr c = load_config();
        EXPECT_TRUE(c->key_sealed()) << "case " << i;
        EXPECT_FALSE(c->registered()) << "case " << i;
        EXPECT_EQ(open_station_key(*c), cases[i].opens) << "case " << i;
        // A missing member falls back to Json(), so a dropped key compares equal to the null in
        // the table.
        EXPECT_EQ(c->data.value("station_key", Json()), cases[i].key) << "case " << i;
        EXPECT_EQ(c->waiting_for_keyring(), cases[i].waiting) << "case " << i;
        EXPECT_EQ(c->data["station_id"], "st-9") << "case " << i;
        EXPECT_EQ(read_all(file()), before) << "case " << i << ": opening never writes";
        if (cases[i].waiting) {
            // A save meanwhile (acceptance switched) keeps the reference as it was.
            c->data["accepting"] = false;
            save_config(*c);
            EXPECT_TRUE(read_all(file()).contains("\"protected\": \"" + cases[i].token + "\""))
                << "case " << i;
            // The keyring opens: the next attempt reads the key.
            store->locked = false;
            // For case 3 true means that the foreign token is now given up, as in case 1; either
            // way nothing is left to wait for.
            EXPECT_TRUE(open_station_key(*c));
            EXPECT_FALSE(c->waiting_for_keyring());
        }
    }
    store->locked = false;
}

TEST_F(StationConfigTest, SealedFileStoreKeepsItsKeyOwnerOnlyAndRefusesChangedTokens)
{
    const QString key_file = home.file("station-key.bin");
    const auto sealed = make_sealed_file_store(key_file);
    const QByteArray token = sealed->protect("the-key-ĀĀ");
    EXPECT_FALSE(token.contains("the-key"));
    EXPECT_TRUE(token.startsWith("sealed:"));
    EXPECT_EQ(QFileInfo(key_file).size(), 32);
    EXPECT_EQ(QFile::permissions(key_file)
            & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther),
        QFile::Permissions());
    // A second store over the same path opens the token, so the key lives in the file and not in
    // the object that sealed it.
    EXPECT_EQ(make_sealed_file_store(key_file)->unprotect(token), QByteArray("the-key-ĀĀ"));

    QByteArray changed = token;
    const qsizetype middle = changed.size() / 2; // inside the sealed bytes, never padding
    // Picks whichever of two letters is not there already, so the token is sure to change. It
    // stays well formed, and the refusal must come from checking the sealed content, unlike the
    // malformed text tried next.
    changed[middle] = changed[middle] == 'A' ? 'B' : 'A';
    EXPECT_EQ(sealed->unprotect(changed), std::nullopt);
    EXPECT_EQ(sealed->unprotect("sealed:!!"), std::nullopt);
    QFile::remove(key_file); // another computer's file: its key is not here
    // The object that made the token is asked again, so this also shows that it keeps no usable
    // copy of the key once the file is gone.
    EXPECT_EQ(sealed->unprotect(token), std::nullopt);
}

TEST(ProjectId, StableTwelveCharactersFromTheAbsoluteFoldedPath)
{
    // Expected value from Python: "p" + hashlib.sha1("/tmp/שלום/labels.tvlx".encode()).hexdigest()[:11]
    EXPECT_EQ(project_id(QStringLiteral("/tmp/שלום/labels.tvlx")), QStringLiteral("pab394d9a024"));
    // Dot segments and doubled slashes are resolved before hashing, so each spelling of one path
    // gives one id.
    EXPECT_EQ(project_id(QStringLiteral("/tmp/x/../שלום/./labels.tvlx")), QStringLiteral("pab394d9a024"));
    EXPECT_EQ(project_id(QStringLiteral("/tmp//שלום/labels.tvlx")), QStringLiteral("pab394d9a024"));
    EXPECT_EQ(
        project_id(QStringLiteral("rel/a.tvlx")), project_id(QDir::current().absoluteFilePath("rel/a.tvlx")));
    EXPECT_NE(project_id(QStringLiteral("/tmp/A.tvlx")), project_id(QStringLiteral("/tmp/a.tvlx")));
    EXPECT_TRUE(QRegularExpression("^p[0-9a-f]{11}$").match(project_id(QStringLiteral("any"))).hasMatch());
}
