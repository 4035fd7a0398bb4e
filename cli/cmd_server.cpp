#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "cli/commands.h"
#include "database/connection_setting.h"
#include "database/connection_text.h"
#include "database/odbc_connection.h"
#include "database/registry.h"
#include "database/secret.h"
#include "serverstore/schema.h"

namespace burs::cli {
namespace {

struct Kind {
  const char* name;
  serverstore::Dialect dialect;
};
constexpr Kind kKinds[] = {
    {"postgresql", serverstore::Dialect::PostgreSql},
    {"mariadb", serverstore::Dialect::MariaDb},
    {"oracle", serverstore::Dialect::Oracle},
};

const char* kind_name(serverstore::Dialect d) {
  for (const Kind& k : kKinds) {
    if (k.dialect == d) return k.name;
  }
  return "";
}

// The results server reached through the setting: the connection, the
// server's kind as the connection names it, and what the setting says
// beside the connection text, which is wiped once connected.
struct Server {
  database::ConnectionSecrets secrets;  // outlives the connection that points at it
  database::OdbcConnection connection;
  serverstore::Dialect dialect = serverstore::Dialect::PostgreSql;
  std::string setting_file;
  std::string result_set;  // the set the setting chooses; empty when none
};

// Connects to the results server; false when there is no setting or it
// cannot be reached (said on standard error, never with the text).
bool connect(Context& c, Server& server) {
  database::ResultsSetting setting = database::read_results_setting(c.program.registry_file);
  if (setting.file.empty()) {
    std::fprintf(c.err, "%s\n", database::missing_results_setting_text(c.program.registry_file).c_str());
    return false;
  }
  server.setting_file = setting.file;
  server.result_set = setting.result_set;
  if (setting.connection.empty()) {
    std::fprintf(c.err, "Sonuç sunucusunun bağlantı ayarı boş: \"%s\" değeri bir bağlantı metni tutmuyor : %s\n",
                 std::string(database::kResultsValueName).c_str(), printable_name(setting.file).c_str());
    return false;
  }
  // Encrypted where the server offers it, unless the text says otherwise.
  std::string text = database::results_connection_text(setting.connection);
  database::wipe(setting.connection);
  server.secrets.remember(text);
  server.connection.hide_in_diagnostics(&server.secrets);
  const Status st = server.connection.connect(text);
  database::wipe(text);
  server.secrets.forget();
  if (!st) {
    std::fprintf(c.err, "%s (sonuç sunucusunun bağlantı ayarı: %s)\n", database::one_line(st.text()).c_str(),
                 printable_name(setting.file).c_str());
    return false;
  }
  const std::string dbms = server.connection.dbms_name();
  const std::optional<serverstore::Dialect> dialect = serverstore::dialect_of(dbms);
  if (!dialect) {
    std::fprintf(c.err,
                 "Sonuç sunucusu olarak bu veritabanı kullanılamaz: %s (PostgreSQL, MariaDB ya da Oracle olmalı; "
                 "bağlantı ayarı: %s)\n",
                 dbms.empty() ? "sürücü adını vermiyor" : dbms.c_str(), printable_name(setting.file).c_str());
    return false;
  }
  server.dialect = *dialect;
  return true;
}

// A failure of the server's, on one line.
int failed(Context& c, const Status& st) {
  std::fprintf(c.err, "%s\n", database::one_line(st.text()).c_str());
  return kExitStopped;
}

// The statements for the administrator to run: the schema, its tables and
// the two roles with their rights.
int schema(Context& c, const std::vector<std::string>& args) {
  const auto words = c.read(args, {{"--for", "bir veritabanı adı (postgresql, mariadb ya da oracle)"}});
  if (!words) return kExitUsage;
  if (!words->has("--for")) return usage_error(c, "Veritabanı eksik: --for postgresql, mariadb ya da oracle");
  const std::string name = words->value("--for");
  for (const Kind& k : kKinds) {
    if (name != k.name) continue;
    std::fputs(serverstore::schema_script(k.dialect).c_str(), c.out);
    return kExitOk;
  }
  return usage_error(c, "Bilinmeyen veritabanı: " + name + " (postgresql, mariadb ya da oracle)");
}

// The result set's name of a command's words; nothing when it is missing
// or not a name (said, with the usage line).
std::optional<std::string> set_name(Context& c, const std::vector<std::string>& args) {
  const auto words = c.read(args, {}, 2);
  if (!words) return std::nullopt;
  if (words->words.size() < 2) {
    usage_error(c, "Sonuç kümesinin adı eksik.");
    return std::nullopt;
  }
  const std::string& name = words->words[1];
  if (const std::string problem = serverstore::result_set_name_problem(name); !problem.empty()) {
    usage_error(c, problem);
    return std::nullopt;
  }
  return name;
}

// Makes a result set; the schema first where the server has none and the
// account may make it (a clerk's account that may create; the roles and
// their rights are the administrator's, from "server schema").
int create(Context& c, const std::vector<std::string>& args) {
  const std::optional<std::string> name = set_name(c, args);
  if (!name) return kExitUsage;
  Server server;
  if (!connect(c, server)) return kExitStopped;
  std::vector<std::string> names;
  if (const Status listed = serverstore::list_result_sets(server.connection, server.dialect, names); !listed) {
    if (const Status made = serverstore::install_schema(server.connection, server.dialect); !made) {
      std::fprintf(c.err, "Sunucuda sonuç şeması okunamadı: %s\nŞema yaratılamadı da: %s\n",
                   database::one_line(listed.text()).c_str(), database::one_line(made.text()).c_str());
      return kExitStopped;
    }
    std::fprintf(c.out,
                 "Sonuç şeması yaratıldı: %s (rollerin ve haklarının deyimleri: burs-batch server schema --for %s)\n",
                 std::string(serverstore::kDefaultSchema).c_str(), kind_name(server.dialect));
  }
  if (const Status st = serverstore::create_result_set(server.connection, server.dialect, *name); !st)
    return failed(c, st);
  std::fprintf(c.out, "Sonuç kümesi yaratıldı: %s\n", name->c_str());
  return kExitOk;
}

// The server's result sets, one a line; the one the setting chooses is
// followed by a tab and "seçili". A chosen set that the server does not
// hold is said, and the status is 1.
int list(Context& c, const std::vector<std::string>& args) {
  const auto words = c.read(args, {}, 1);
  if (!words) return kExitUsage;
  Server server;
  if (!connect(c, server)) return kExitStopped;
  std::vector<std::string> names;
  if (const Status st = serverstore::list_result_sets(server.connection, server.dialect, names); !st)
    return failed(c, st);
  for (const std::string& n : names) std::fprintf(c.out, "%s%s\n", n.c_str(), n == server.result_set ? "\tseçili" : "");
  if (server.result_set.empty()) {
    std::fprintf(c.err, "Ayar bir sonuç kümesi seçmiyor: \"%s\" değeri yok : %s\n",
                 std::string(database::kResultSetValueName).c_str(), printable_name(server.setting_file).c_str());
    return kExitOk;
  }
  if (std::find(names.begin(), names.end(), server.result_set) == names.end()) {
    std::fprintf(c.err, "Ayarın seçtiği sonuç kümesi sunucuda yok: %s (ayar: %s)\n",
                 printable_name(server.result_set).c_str(), printable_name(server.setting_file).c_str());
    return kExitStopped;
  }
  return kExitOk;
}

// Chooses a result set of the server: its name written as "sonuckume" into
// the file that holds the connection, once the server is seen to hold it.
int use(Context& c, const std::vector<std::string>& args) {
  const std::optional<std::string> name = set_name(c, args);
  if (!name) return kExitUsage;
  Server server;
  if (!connect(c, server)) return kExitStopped;
  long long id = 0;
  if (const Status st = serverstore::find_result_set(server.connection, server.dialect, *name, id); !st)
    return failed(c, st);
  server.connection.disconnect();
  if (const Status st = database::write_reg_file_value(server.setting_file, database::kConnectionKey,
                                                       database::kResultSetValueName, *name);
      !st)
    return failed(c, st);
  std::fprintf(c.out, "Sonuç kümesi seçildi: %s (ayar: %s)\n", name->c_str(),
               printable_name(server.setting_file).c_str());
  return kExitOk;
}

}  // namespace

// The results server: its schema's statements, and its result sets made,
// listed and chosen through the setting "sonucdc".
int cmd_server(Context& c, const std::vector<std::string>& args) {
  if (args.empty()) return usage_error(c, "Ne yapılacağı eksik: schema, create, list ya da use");
  const std::string& what = args[0];
  if (what == "schema") return schema(c, {args.begin() + 1, args.end()});
  if (what == "create") return create(c, args);
  if (what == "list") return list(c, args);
  if (what == "use") return use(c, args);
  return usage_error(c, "Bilinmeyen iş: " + what + " (schema, create, list ya da use)");
}

}  // namespace burs::cli
