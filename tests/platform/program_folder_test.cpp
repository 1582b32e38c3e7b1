/*
 * Runs the choice between the program folder and the user's data folder over a temporary tree,
 * then checks the resulting paths and the bytes on disk. The tree is built anew before each test.
 * UseProgramFolder picks the data folder by looking for a marker file in the program folder, and
 * the path functions and IniFile writes then follow that choice. The choice is kept for the whole
 * process, so it has to be reset after each test. The last tests leave the choice alone and check
 * path text, the system's data folder and the executable's folder.
 */
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <filesystem>

#include "core/error.h"
#include "platform/controls.h"
#include "platform/program_folder.h"
#include "store/ini_file.h"
#include "support/file_bytes.h"
#include "support/qtest_extra.h"

namespace fs = std::filesystem;
using mirtal::test::PutFileBytes;

namespace {

// Later checks compare these bytes as they are, so a copy that changed the encoding or the line
// ends would fail.
const std::string kShipped = "[Naz]\r\n1=\xef\xfb\xeb\xfc\r\n";  // "пыль" in Windows-1251

}  // namespace

// A program folder with a Cyrillic name holding the shipped store and source table,
// and a place for the user's data folder that does not exist yet.
class ProgramFolderTest : public QObject {
  Q_OBJECT

 private slots:
  void init() {
    dir_ = std::make_unique<QTemporaryDir>();
    // Building the path from UTF-16 keeps the Cyrillic part independent of the narrow character
    // set of the system.
    program_ = fs::path(dir_->path().toStdU16String()) / u"Мирталь";
    user_ = fs::path(dir_->path().toStdU16String()) / u"Иван" / "AppData" / "mirtal";
    fs::create_directories(program_);
    PutFileBytes(program_ / "ridazoVI.ini", kShipped);
    PutFileBytes(program_ / "tivro.ini", "[1]\r\n");
  }
  void cleanup() {
    // The folder setting outlives the test object, so it is moved off the temporary tree before
    // that tree is deleted.
    mirtal::SetProgramFolder(".");
    dir_.reset();
  }

  void withoutTheMarkerTheProgramWritesBesideItself() {
    mirtal::UseProgramFolder(program_, user_);
    QCOMPARE(mirtal::ProgramFolder(), program_);
    QCOMPARE(mirtal::ResultsStorePath(), program_ / "ridazoVI.ini");
    QVERIFY(!fs::exists(user_));
    mirtal::IniFile(mirtal::ResultsStorePath()).Write("kon", "1", "0,608");
    // Reading through a path spelled out here, not through ResultsStorePath, proves which file
    // took the write.
    QCOMPARE(mirtal::IniFile(program_ / "ridazoVI.ini").Read("kon", "1"), std::string("0,608"));
  }

  void anInstalledCopyWritesIntoTheUsersFolderStartingFromTheShippedStore() {
    // The marker is an empty file: its presence alone is enough to switch the data folder.
    PutFileBytes(program_ / mirtal::kInstalledMarker, "");
    mirtal::UseProgramFolder(program_, user_);
    QCOMPARE(mirtal::ResultsStorePath(), user_ / "ridazoVI.ini");
    QCOMPARE(mirtal::DataFolder(), user_);
    QCOMPARE(mirtal::test::FileBytes(user_ / "ridazoVI.ini"), kShipped);
    // A file of this name would be a leftover from making the copy.
    QVERIFY(!fs::exists(user_ / "ridazoVI.ini.new"));
    // What is read only stays in the program folder.
    QCOMPARE(mirtal::ProgramFolder(), program_);
    QCOMPARE(mirtal::SourceTablePath(), program_ / "tivro.ini");

    mirtal::IniFile(mirtal::ResultsStorePath()).Write("kon", "1", "0,608");
    // The write above went to the user's copy, so the shipped file must still match byte for byte.
    QCOMPARE(mirtal::test::FileBytes(program_ / "ridazoVI.ini"), kShipped);
  }

  void theUsersStoreIsKeptAtEveryLaterStart() {
    PutFileBytes(program_ / mirtal::kInstalledMarker, "");
    fs::create_directories(user_);
    // The content differs from kShipped on purpose: if start-up copied the shipped store again,
    // the comparison below would show it.
    PutFileBytes(user_ / "ridazoVI.ini", "[kon]\r\n1=0,608\r\n");
    mirtal::UseProgramFolder(program_, user_);
    QCOMPARE(mirtal::test::FileBytes(user_ / "ridazoVI.ini"), std::string("[kon]\r\n1=0,608\r\n"));
  }

  // The user's folder cannot be made where a file stands: start-up goes on, and the
  // first write says which store it could not write.
  void aUsersFolderThatCannotBeMadeShowsAtTheFirstWrite() {
    PutFileBytes(program_ / mirtal::kInstalledMarker, "");
    // Only the parent is made, which leaves the last part of the path free for a plain file.
    fs::create_directories(user_.parent_path());
    PutFileBytes(user_, "not a folder");
    // Must return without throwing; the failure is expected only from the Write below.
    mirtal::UseProgramFolder(program_, user_);
    const fs::path store = user_ / "ridazoVI.ini";
    QCOMPARE(mirtal::ResultsStorePath(), store);
    QCOMPARE_THROW_MSG(mirtal::IniFile(store).Write("kon", "1", "0,608"), mirtal::Error,
                       "Unable to write to " + mirtal::PathText(store));
  }

  // Setting a program folder (as every window test does) drops an earlier data folder.
  void aNewProgramFolderIsItsOwnDataFolder() {
    PutFileBytes(program_ / mirtal::kInstalledMarker, "");
    mirtal::UseProgramFolder(program_, user_);
    mirtal::SetProgramFolder(program_);
    QCOMPARE(mirtal::ResultsStorePath(), program_ / "ridazoVI.ini");
  }

  void pathsKeepTheirCyrillicNames() {
    const QString text = mirtal::PathText(program_ / "menu.jpg");
    QVERIFY(text.contains(u"Мирталь"));
    // Opening the file through the converted text proves that the path survives the round trip,
    // not merely that it looks right.
    QVERIFY(QFile(mirtal::PathText(program_ / "tivro.ini")).exists());
  }

  void theUsersDataFolderIsTheSystemsOwn() {
    const fs::path folder = mirtal::UserDataFolder();
    QCOMPARE(folder.filename(), fs::path("mirtal"));
#ifdef _WIN32
    // Canonical paths are compared so that separators or links spelled differently do not matter.
    QCOMPARE(QDir(mirtal::PathText(folder.parent_path())).canonicalPath(),
             QDir(qEnvironmentVariable("APPDATA")).canonicalPath());
#else
    // Both variables are changed below and belong to the whole process, so their values are saved
    // first.
    const QByteArray home = qgetenv("HOME");
    const QByteArray dataHome = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", "/srv/data");
    QCOMPARE(mirtal::UserDataFolder(), fs::path("/srv/data/mirtal"));
    // A relative setting is ignored, as the base directory rules have it.
    qputenv("XDG_DATA_HOME", "data");
    qputenv("HOME", "/home/ivan");
    QCOMPARE(mirtal::UserDataFolder(), fs::path("/home/ivan/.local/share/mirtal"));
    qputenv("HOME", home);
    // A null array means the variable was not set at all, which differs from set but empty, so it
    // is removed again instead of being set to nothing.
    if (dataHome.isNull()) qunsetenv("XDG_DATA_HOME");
    else qputenv("XDG_DATA_HOME", dataHome);
#endif
  }

  void theExecutableFolderIsWhereThisTestLies() {
    QCOMPARE(QDir(mirtal::PathText(mirtal::ExecutableFolder())).canonicalPath(),
             QDir(QCoreApplication::applicationDirPath()).canonicalPath());
  }

 private:
  // Owns the tree on disk and deletes it when reset; the two paths below only point into it.
  std::unique_ptr<QTemporaryDir> dir_;
  fs::path program_;
  fs::path user_;
};

QTEST_MAIN(ProgramFolderTest)
#include "program_folder_test.moc"
