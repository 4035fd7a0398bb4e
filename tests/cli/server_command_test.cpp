// `server`: the results server's schema for its administrator, and its
// result sets made, listed and chosen through the setting "sonucdc"; on the
// tests' own servers where it connects.

#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "cli/cli_fixture.h"
#include "cli/commands.h"
#include "database/connection_setting.h"
#include "database/connection_text.h"
#include "database/demo_data.h"
#include "database/odbc_connection.h"
#include "database/registry.h"
#include "database/secret.h"
#include "serverstore/schema.h"
#include "support/memory_scan.h"
#include "support/odbc_connection.h"
#include "support/test_postgres.h"
#include "support/test_servers.h"

namespace burs::cli {
namespace {

using test::Outcome;
using test::run_batch;
using test::ServerKind;
using test::TempDir;

// The statements of a script as a program sends them: the lines up to one
// that ends in ';', without it; comment lines left out.
std::vector<std::string> statements_of(const std::string& script) {
  std::vector<std::string> out;
  std::istringstream in(script);
  std::string statement;
  for (std::string line; std::getline(in, line);) {
    if (line.starts_with("--") || (statement.empty() && line.empty())) continue;
    statement += statement.empty() ? line : "\n" + line;
    if (statement.ends_with(";")) {
      statement.pop_back();
      out.push_back(statement);
      statement.clear();
    }
  }
  EXPECT_EQ(statement, "") << "a statement without its ';'";
  return out;
}

// The setting "sonucdc" (and "sonuckume" when `set` is not empty) in a
// registry file of the test's own, written as the office writes it.
std::string write_setting(const TempDir& dir, const std::string& connection, const std::string& set = {}) {
  const std::string reg = dir.file("registry.reg");
  std::vector<std::string> words = {"--registry", reg, "encode-connection", "--results"};
  if (!set.empty()) words.insert(words.end(), {"--set", set});
  const Outcome r = run_batch(words, connection + "\n");
  EXPECT_EQ(r.rc, kExitOk) << r.err;
  return reg;
}

TEST(ServerCommand, PrintsTheSchemaForEachServerAndRefusesWhatIsNoServer) {
  const struct {
    const char* server;
    serverstore::Dialect dialect;
  } kinds[] = {{"postgresql", serverstore::Dialect::PostgreSql},
               {"mariadb", serverstore::Dialect::MariaDb},
               {"oracle", serverstore::Dialect::Oracle}};
  for (const auto& k : kinds) {
    SCOPED_TRACE(k.server);
    const Outcome r = run_batch({"server", "schema", "--for", k.server});
    ASSERT_EQ(r.rc, kExitOk) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(statements_of(r.out), serverstore::schema_statements(k.dialect));
    for (const std::string_view role : {serverstore::kClerksRole, serverstore::kCommitteeRole})
      EXPECT_NE(r.out.find(role), std::string::npos) << role;
  }
  const struct {
    std::vector<std::string> words;
    const char* says;
  } refused[] = {
      {{"server"}, "schema, create, list ya da use"},
      {{"server", "drop"}, "Bilinmeyen iş: drop"},
      {{"server", "schema"}, "--for postgresql, mariadb ya da oracle"},
      {{"server", "schema", "--for"}, "bir veritabanı adı"},
      {{"server", "schema", "--for", "sqlite"}, "Bilinmeyen veritabanı: sqlite"},
      {{"server", "schema", "--for", "oracle", "fazla"}, "fazla"},
      {{"server", "create"}, "Sonuç kümesinin adı eksik"},
      {{"server", "create", "Güz 2026"}, "adında ' ' olamaz"},
      {{"server", "create", "a';DROP"}, "olamaz"},
      {{"server", "use", std::string(41, 'a')}, "en çok 40 karakter"},
      {{"server", "list", "fazla"}, "fazla"},
  };
  for (const auto& c : refused) {
    // A name that is refused is refused before any setting is read.
    TempDir dir;
    std::vector<std::string> words = {"--registry", dir.file("none.reg")};
    words.insert(words.end(), c.words.begin(), c.words.end());
    const Outcome r = run_batch(words);
    EXPECT_EQ(r.rc, kExitUsage) << c.says << ": " << r.err;
    EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("burs-batch"), std::string::npos) << "the usage line: " << r.err;
    EXPECT_EQ(r.out, "");
  }
}

// Without a setting, with an empty one, one that reaches nothing and one
// that reaches a database that cannot keep results: said, status 1, and
// the connection text nowhere.
TEST(ServerCommand, ASettingThatLeadsToNoResultsServerIsSaid) {
  const std::string sqlite = database::find_sqlite_odbc_driver();
  TempDir data;
  const struct {
    const char* what;
    std::string connection;  // "-": no setting; "": an empty value
    const char* says;
  } cases[] = {
      {"no setting", "-", "Sonuç sunucusunun bağlantı ayarı yok"},
      {"an empty value", "", "Sonuç sunucusunun bağlantı ayarı boş"},
      {"no driver there", "Driver=/nonexistent/libyok.so;Server=db;Uid=memur;Pwd=Gizli_Şifre",
       "(sonuç sunucusunun bağlantı ayarı: "},
      {"the demo's SQLite", sqlite.empty() ? "" : database::demo_connection_text(sqlite, data.file("demo.db")),
       "bu veritabanı kullanılamaz: SQLite"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    if (std::string(c.what) == "the demo's SQLite" && sqlite.empty()) {
      GTEST_LOG_(INFO) << "the SQLite ODBC driver (libsqliteodbc) is not installed: " << c.what << " left out";
      continue;
    }
    TempDir dir;
    const std::string reg = dir.file("registry.reg");
    if (c.connection == "") {
      ASSERT_TRUE(database::write_reg_file_value(reg, database::kConnectionKey, database::kResultsValueName, ""));
    } else if (c.connection != "-") {
      write_setting(dir, c.connection, "2026");
    }
    for (const char* what : {"list", "create", "use"}) {
      std::vector<std::string> words = {"--registry", reg, "server", what};
      if (std::string(what) != "list") words.push_back("2026");
      const Outcome r = run_batch(words);
      EXPECT_EQ(r.rc, kExitStopped) << what << ": " << r.err;
      EXPECT_NE(r.err.find(c.says), std::string::npos) << what << ": " << r.err;
      EXPECT_EQ(r.err.find("Gizli"), std::string::npos) << r.err;
      EXPECT_EQ(r.out, "");
    }
  }
}

// In a child of its own: the results server's setting with a password
// made up at run time, read and connected with by "server list" (the demo's
// SQLite, which the command then refuses as no results server); then the
// password is looked for in the whole writable memory.
TEST(ServerCommand, NoCopyOfTheConnectionTextStaysOnceConnected) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "not under the address sanitizer (its allocator reserves terabytes)";
#endif
  const std::string driver = database::find_sqlite_odbc_driver();
  if (driver.empty()) GTEST_SKIP() << "the SQLite ODBC driver (libsqliteodbc) is not installed";
  TempDir dir;
  ASSERT_TRUE(database::write_demo_database(dir.file("demo.db"), 5));
  const pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    // The password lives in a page of its own, which the search passes over.
    const std::size_t page = 4096;
    auto* secret =
        static_cast<char*>(::mmap(nullptr, page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
    std::ifstream random("/dev/urandom", std::ios::binary);
    const std::size_t size = 24;
    for (std::size_t i = 0; i < size; ++i) {
      char c = 0;
      random.get(c);
      secret[i] = static_cast<char>('a' + static_cast<unsigned char>(c) % 26);
    }
    const std::string reg = dir.file("registry.reg");
    {
      std::string text = database::demo_connection_text(driver, dir.file("demo.db")) + ";PWD=";
      text.append(secret, size);
      std::string value;
      if (!database::encode_connection(text, value)) ::_exit(10);
      if (!database::write_reg_file_value(reg, database::kConnectionKey, database::kResultsValueName, value))
        ::_exit(11);
      database::wipe(text);
      database::wipe(value);
    }
    const Outcome r = run_batch({"--registry", reg, "server", "list"});
    if (r.rc != kExitStopped || r.err.find("bu veritabanı kullanılamaz: SQLite") == std::string::npos) ::_exit(12);
    // The driver manager's 8-bit copy and the SQLite driver's own stay, as
    // for the applicants' connection; the program keeps none.
    const int copies = test::copies_in_memory(secret, size, secret, page);
    ::_exit(copies <= 2 ? 0 : 30 + std::min(copies, 9));
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "1x: could not set up, 12: not refused as no results server, "
                                       "3n: n copies after the connection";
}

// The results server of a test of its own: the schema BURS_SONUC absent at
// the start and dropped at the end (on MariaDB a database of the shared
// server, which the tests that use it take in turns).
class ResultsServer {
 public:
  explicit ResultsServer(ServerKind kind) : kind_(kind) {
    if (kind == ServerKind::PostgreSql) {
      pg_ = std::make_unique<test::PgDatabase>(false);
      connection_ = pg_->connection();
      return;
    }
    connection_ = std::getenv("BURS_TEST_MARIADB_CONN");
    const char* dir = std::getenv("BURS_MARIADB_DIR");
    const std::string lock = std::string(dir ? dir : "/tmp") + "/burs-sonuc.lock";
    lock_ = ::open(lock.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (lock_ < 0 || ::flock(lock_, LOCK_EX) != 0) throw std::runtime_error("test database: cannot lock " + lock);
    drop();
  }
  ~ResultsServer() {
    if (kind_ == ServerKind::MariaDb) drop();
    if (lock_ >= 0) ::close(lock_);
  }
  ResultsServer(const ResultsServer&) = delete;
  ResultsServer& operator=(const ResultsServer&) = delete;
  const std::string& connection() const { return connection_; }
  void exec(const std::string& sql) { test::OdbcConnection(connection_).exec(sql); }

 private:
  void drop() {
    try {
      exec("DROP DATABASE IF EXISTS " + std::string(serverstore::kDefaultSchema));
    } catch (const std::exception&) {
    }
  }
  ServerKind kind_;
  std::unique_ptr<test::PgDatabase> pg_;
  std::string connection_;
  int lock_ = -1;
};

class ServerCommandOnServer : public ::testing::TestWithParam<ServerKind> {
 protected:
  void SetUp() override {
    if (!test::ServerDatabase::available(GetParam())) GTEST_SKIP() << test::ServerDatabase::skip_reason(GetParam());
    server_ = std::make_unique<ResultsServer>(GetParam());
  }
  std::unique_ptr<ResultsServer> server_;
};

// create makes the schema where there is none, then each set once; list
// gives them in the Turkish order with the chosen one marked; use chooses
// a set the server holds and nothing else.
TEST_P(ServerCommandOnServer, SetsMadeListedAndChosenThroughTheSetting) {
  TempDir dir;
  const std::string reg = write_setting(dir, server_->connection(), "2026-Güz");
  auto batch = [&reg](std::vector<std::string> words) {
    words.insert(words.begin(), {"--registry", reg, "server"});
    Outcome r = run_batch(words);
    return r;
  };

  Outcome r = batch({"create", "2026-Güz"});
  ASSERT_EQ(r.rc, kExitOk) << r.err;
  EXPECT_NE(r.out.find("Sonuç şeması yaratıldı: BURS_SONUC"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("Sonuç kümesi yaratıldı: 2026-Güz\n"), std::string::npos) << r.out;

  r = batch({"create", "2026-Bahar"});
  ASSERT_EQ(r.rc, kExitOk) << r.err;
  EXPECT_EQ(r.out, "Sonuç kümesi yaratıldı: 2026-Bahar\n");

  r = batch({"create", "2026-Güz"});
  EXPECT_EQ(r.rc, kExitStopped);
  EXPECT_NE(r.err.find("Sunucuda '2026-Güz' adlı sonuç kümesi zaten var"), std::string::npos) << r.err;

  r = batch({"list"});
  ASSERT_EQ(r.rc, kExitOk) << r.err;
  EXPECT_EQ(r.out, "2026-Bahar\n2026-Güz\tseçili\n");
  EXPECT_EQ(r.err, "");

  r = batch({"use", "2026-Bahar"});
  ASSERT_EQ(r.rc, kExitOk) << r.err;
  EXPECT_EQ(r.out, "Sonuç kümesi seçildi: 2026-Bahar (ayar: " + reg + ")\n");
  EXPECT_EQ(database::read_results_setting(reg).result_set, "2026-Bahar");
  EXPECT_EQ(database::read_results_setting(reg).connection, server_->connection()) << "the connection kept";

  r = batch({"use", "Yok"});
  EXPECT_EQ(r.rc, kExitStopped);
  EXPECT_NE(r.err.find("Sunucuda 'Yok' adlı sonuç kümesi yok"), std::string::npos) << r.err;
  EXPECT_EQ(database::read_results_setting(reg).result_set, "2026-Bahar");

  // A set chosen by hand that the server does not hold fails the check.
  ASSERT_TRUE(database::write_reg_file_value(reg, database::kConnectionKey, database::kResultSetValueName, "2025-Güz"));
  r = batch({"list"});
  EXPECT_EQ(r.rc, kExitStopped);
  EXPECT_EQ(r.out, "2026-Bahar\n2026-Güz\n");
  EXPECT_NE(r.err.find("Ayarın seçtiği sonuç kümesi sunucuda yok: 2025-Güz"), std::string::npos) << r.err;

  for (const std::string& text : {r.out, r.err}) EXPECT_EQ(text.find("Pwd="), std::string::npos) << text;
}

// The printed statements run on the server as they are (on PostgreSQL, in
// a transaction that is then rolled back, as roles belong to the whole
// server).
TEST_P(ServerCommandOnServer, ThePrintedSchemaRunsOnTheServer) {
  if (GetParam() != ServerKind::PostgreSql) GTEST_SKIP() << "MariaDB commits each statement that makes something";
  // The administrator's account: the server's owner, on its socket.
  const char* folder = std::getenv("BURS_PG_DIR");
  if (!folder) GTEST_SKIP() << "BURS_PG_DIR is not set (scripts/test-postgres.sh sets it)";
  std::string admin;
  for (const auto& [key, value] : database::connection_attributes(server_->connection())) {
    if (key == "SERVER") {
      admin += "Server=" + std::string(folder) + "/socket;";
    } else if (key == "UID") {
      admin += "Uid=postgres;";
    } else if (key != "PWD") {
      admin += key + "=" + value + ";";
    }
  }
  const Outcome r = run_batch({"server", "schema", "--for", "postgresql"});
  ASSERT_EQ(r.rc, kExitOk) << r.err;
  database::OdbcConnection conn;
  ASSERT_TRUE(conn.connect(admin));
  ASSERT_TRUE(conn.begin());
  for (const std::string& s : statements_of(r.out)) {
    database::OdbcStatement st(conn);
    ASSERT_TRUE(st.allocate());
    const Status ran = st.execute_direct(s, "");
    EXPECT_TRUE(ran) << s << ": " << ran.text();
  }
  EXPECT_TRUE(conn.rollback());
}

INSTANTIATE_TEST_SUITE_P(Servers, ServerCommandOnServer, test::kServers, test::server_name);

}  // namespace
}  // namespace burs::cli
