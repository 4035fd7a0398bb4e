#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "database/connection_setting.h"
#include "database/registry.h"
#include "support/temp_dir.h"

namespace burs::database {
namespace {

using test::TempDir;

// A REGEDIT4 file holding the connection value "7".
const std::string kSetting = "REGEDIT4\r\n\r\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\DORVA\\ORACLE]\r\n\"ipdc\"=\"7\"\r\n";

const passwd* nobody() { return ::getpwnam("nobody"); }

// A setting file is read only when nobody but its owner and root can change
// it or a folder above it; otherwise nothing of it is used and the reason
// names the file or the folder.
TEST(SettingTrust, FilesAndFoldersOthersCanWriteAreNotRead) {
  const struct {
    const char* what;
    mode_t file_mode;
    mode_t folder_mode;
    bool other_owns_file;
    bool other_owns_folder;
    const char* refusal;  // nullptr when the file is read
  } cases[] = {
      {"owner only", 0600, 0700, false, false, nullptr},
      {"readable by all", 0644, 0755, false, false, nullptr},
      {"writable by all", 0666, 0700, false, false, "dosyaya sahibinden başkası da yazabiliyor (izinler 0666)"},
      {"writable by the group", 0620, 0700, false, false, "dosyaya sahibinden başkası da yazabiliyor (izinler 0620)"},
      {"folder writable by all", 0600, 0777, false, false, "dizinine sahibinden başkası da yazabiliyor (izinler 0777)"},
      {"folder writable by the group", 0600, 0770, false, false, "dizinine sahibinden başkası da yazabiliyor"},
      {"folder writable by all with the sticky bit", 0600, 01777, false, false, nullptr},
      {"file of another account", 0644, 0755, true, false, "dosyanın sahibi (nobody) ne bu kullanıcı ne root"},
      {"folder of another account", 0644, 0755, false, true, "dizininin sahibi (nobody) ne bu kullanıcı ne root"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    if ((c.other_owns_file || c.other_owns_folder) && (::geteuid() != 0 || !nobody())) {
      GTEST_LOG_(INFO) << "another owner needs root and the account nobody: " << c.what << " left out";
      continue;
    }
    TempDir dir;
    const std::string folder = dir.file("ayar");
    const std::string file = folder + "/registry.reg";
    std::filesystem::create_directory(folder);
    test::write_file(file, kSetting);
    ASSERT_EQ(::chmod(file.c_str(), c.file_mode), 0);
    ASSERT_EQ(::chmod(folder.c_str(), c.folder_mode), 0);
    if (c.other_owns_file) {
      ASSERT_EQ(::chown(file.c_str(), nobody()->pw_uid, nobody()->pw_gid), 0);
    }
    if (c.other_owns_folder) {
      ASSERT_EQ(::chown(folder.c_str(), nobody()->pw_uid, nobody()->pw_gid), 0);
    }

    const Status checked = check_registry_file(file);
    const RegistryValue found = find_registry_value(file, kConnectionKey, kConnectionValueName);
    if (!c.refusal) {
      EXPECT_TRUE(checked) << checked.text();
      EXPECT_EQ(found.text, "7");
      continue;
    }
    EXPECT_FALSE(checked);
    EXPECT_EQ(checked.file(), file);
    EXPECT_NE(checked.text().find(c.refusal), std::string::npos) << checked.text();
    EXPECT_EQ(found.text, "") << "nothing of a refused file is used";
    EXPECT_FALSE(connection_setting_exists(file));
    // The one text both programs give names the file and why it was not read.
    const std::string missing = missing_connection_setting_text(file);
    EXPECT_NE(missing.find(c.refusal), std::string::npos) << missing;
    EXPECT_NE(missing.find(" : " + file), std::string::npos) << missing;
  }
}

TEST(SettingTrust, AFolderOthersCanWriteFurtherUpIsFoundToo) {
  TempDir dir;
  const std::string open_folder = dir.file("acik");
  const std::string file = open_folder + "/ic/registry.reg";
  std::filesystem::create_directories(open_folder + "/ic");
  test::write_file(file, kSetting);
  ::chmod(file.c_str(), 0600);
  ASSERT_EQ(::chmod(open_folder.c_str(), 0777), 0);
  const Status checked = check_registry_file(file);
  EXPECT_NE(checked.text().find("üstündeki " + open_folder + " dizinine"), std::string::npos) << checked.text();
  // A link to the file is judged by where the file is.
  const std::string link = dir.file("bag.reg");
  std::filesystem::create_symlink(file, link);
  EXPECT_FALSE(check_registry_file(link));
}

// A setting file that exists but cannot be read is named as such, not taken
// for a missing one; root reads every file, so there the reading is done by
// a child that has become the account nobody.
TEST(SettingTrust, AnUnreadableSettingFileIsNamed) {
  TempDir dir;
  const std::string file = dir.file("registry.reg");
  test::write_file(file, kSetting);
  ASSERT_EQ(::chmod(file.c_str(), 0000), 0);
  const bool as_root = ::geteuid() == 0;
  if (as_root) {
    if (!nobody()) GTEST_SKIP() << "no account nobody to read as";
    ASSERT_EQ(::chmod(dir.path().c_str(), 0755), 0);
  }
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::close(fds[0]);
    if (as_root && (::setgid(nobody()->pw_gid) != 0 || ::setuid(nobody()->pw_uid) != 0)) ::_exit(2);
    const std::string text = missing_connection_setting_text(file);
    const bool exists = connection_setting_exists(file);
    (void)!::write(fds[1], text.data(), text.size());
    ::_exit(exists ? 1 : 0);
  }
  ::close(fds[1]);
  std::string text;
  char buf[512];
  for (ssize_t n; (n = ::read(fds[0], buf, sizeof buf)) > 0;) text.append(buf, static_cast<std::size_t>(n));
  ::close(fds[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_NE(text.find("Kayıt dosyası okunamıyor: izin yok (Permission denied) : " + file), std::string::npos) << text;
  EXPECT_NE(text.find("bağlantı ayarı yok"), std::string::npos) << text;
}

}  // namespace
}  // namespace burs::database
