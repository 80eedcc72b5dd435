// The middleware connection: credentials, the option table and the calls
// that every layer shares; the layer does the database work.
#include <charconv>
#include <cstdlib>

#include "objects.h"

void QNSqnDiagnostics::Post(std::string_view message, std::string_view state, int32_t native) {
  std::lock_guard<std::mutex> g(lock_);
  Target().push_back(QNSqnError{QNString(message), QNString(state), native});
}

void QNSqnDiagnostics::PostFirst(std::string_view message, std::string_view state, int32_t native) {
  std::lock_guard<std::mutex> g(lock_);
  Target().push_front(QNSqnError{QNString(message), QNString(state), native});
}

void QNSqnDiagnostics::Clear() {
  std::lock_guard<std::mutex> g(lock_);
  errors_.clear();
}

QNSuccess QNSqnDiagnostics::Pop(QNString& message, QNString& state, int32_t& native) {
  std::lock_guard<std::mutex> g(lock_);
  if (errors_.empty()) return QNSuccess::Fail(kQNSqnNoData);
  message = errors_.front().message;
  state = errors_.front().state;
  native = errors_.front().native;
  errors_.pop_front();
  return QNSuccess::Ok();
}

bool QNSqnDiagnostics::Empty() const {
  std::lock_guard<std::mutex> g(lock_);
  return holding_ && std::this_thread::get_id() == poster_ ? held_.empty() : errors_.empty();
}

void QNSqnDiagnostics::Hold(std::thread::id poster) {
  std::lock_guard<std::mutex> g(lock_);
  holding_ = true;
  poster_ = poster;
}

void QNSqnDiagnostics::Release() {
  std::lock_guard<std::mutex> g(lock_);
  holding_ = false;
  for (QNSqnError& e : held_) errors_.push_back(std::move(e));
  held_.clear();
}

void QNSqnDiagnostics::Discard() {
  std::lock_guard<std::mutex> g(lock_);
  holding_ = false;
  held_.clear();
}

namespace {

std::unique_ptr<QNSqnLayerConnection> MakeLayer(QNSqnLayerKind kind, QNSqnDiagnostics& d) {
  switch (kind) {
    case QNSqnLayerKind::Sqlite: return QNSqnMakeSqliteConnection(d);
    case QNSqnLayerKind::Postgres: return QNSqnMakePostgresConnection(d);
    case QNSqnLayerKind::Odbc: return QNSqnMakeOdbcConnection(d);
    case QNSqnLayerKind::Scripted: return QNSqnMakeScriptedConnection(d);
  }
  return nullptr;
}

bool IsYesNo(std::string_view t) { return t == "Y" || t == "N"; }

// Overwrites a secret before its memory goes back to the allocator; volatile
// writes, so the compiler cannot drop them as dead stores. The bytes past the
// size may still hold an older, longer secret.
void WipeSecret(std::string& text) {
  text.resize(text.capacity());
  volatile char* bytes = text.data();
  for (size_t i = 0; i < text.size(); ++i) bytes[i] = '\0';
  text.clear();
}

// Wipes the credentials of a set of connect parameters when it goes, on
// every way out of the function that made it.
class CredentialsWipe {
 public:
  explicit CredentialsWipe(QNSqnConnectParams& params) : params_(params) {}
  ~CredentialsWipe() {
    WipeSecret(params_.password);
    WipeSecret(params_.user);
  }
  CredentialsWipe(const CredentialsWipe&) = delete;
  CredentialsWipe& operator=(const CredentialsWipe&) = delete;

 private:
  QNSqnConnectParams& params_;
};

}  // namespace

QNSqnConnectionImpl::QNSqnConnectionImpl(QNSqnNetworkImpl& network, std::string_view connect)
    : network_(network), layer_(MakeLayer(network.Kind(), diagnostics_)), connect_(connect) {
  options_[kQNSqnOptionReset] = "0";
  options_[kQNSqnOptionAskBeforeExecute] = "N";
}

QNSqnConnectionImpl::~QNSqnConnectionImpl() {
  // Nobody is left to hear a failed disconnect; the layer frees its handles all the same.
  if (connected_) (void)layer_->Disconnect();
  WipeSecret(login_);
}

void QNSqnConnectionImpl::SetLogin(std::string_view login) {
  // Assigning over the old login could leave its bytes behind in a buffer
  // given back, or past the new size.
  WipeSecret(login_);
  login_ = login;
}

QNSuccess QNSqnConnectionImpl::SetExtraOptions(std::string_view extra) {
  extra_ = extra;
  return QNSuccess::Ok();
}

QNSqnConnectParams QNSqnConnectionImpl::Params() const {
  QNSqnConnectParams p;
  p.connect = connect_;
  p.extra = extra_;
  p.packetRows = rowsPerFetch_;
  std::string login = login_;
  if (login.empty()) {
    // No login in the definition: the environment may hold one. Nothing else
    // supplies credentials; a connect string may carry its own.
    const char* user = std::getenv("QN_SQN_USER");
    const char* password = std::getenv("QN_SQN_PASSWORD");
    if (user && *user) {
      p.user = user;
      if (password) p.password = password;
    }
    return p;
  }
  const size_t slash = login.find('/');
  p.user = login.substr(0, slash);
  if (slash != std::string::npos) p.password = login.substr(slash + 1);
  WipeSecret(login);
  return p;
}

QNSuccess QNSqnConnectionImpl::Connect() {
  diagnostics_.Clear();
  if (connected_) return diagnostics_.Error("the connection is already connected", "08002");
  QNSqnConnectParams params = Params();
  // The layer keeps what it needs; the copies made for it go.
  const CredentialsWipe wipe(params);
  // A bound nobody meant is refused before anything goes out on the network.
  if (QNSqnReadTimeouts(params.timeouts, diagnostics_).IsFailure()) return QNSuccess::Fail(kQNSqnError);
  QNSuccess s = layer_->Connect(params);
  connected_ = s.IsSuccess();
  return s;
}

QNSuccess QNSqnConnectionImpl::Disconnect() {
  diagnostics_.Clear();
  if (!connected_) return diagnostics_.Error("the connection is not connected", "08003");
  if (cursors > 0) {
    // A cursor's statement would be torn away from it; the cursors go first.
    return diagnostics_.Error("cursors are still open on the connection", "25000");
  }
  connected_ = false;
  return layer_->Disconnect();
}

QNSuccess QNSqnConnectionImpl::ExecuteDirect(std::string_view sql, int) {
  diagnostics_.Clear();
  if (!connected_) return diagnostics_.Error("the connection is not connected", "08003");
  return layer_->ExecuteDirect(sql);
}

QNSuccess QNSqnConnectionImpl::Transact(int operation) {
  diagnostics_.Clear();
  if (!connected_) return diagnostics_.Error("the connection is not connected", "08003");
  if (operation != kQNSqnBegin && operation != kQNSqnCommit)
    return diagnostics_.Error("unknown transaction operation", "HY012");
  return layer_->Transact(operation);
}

QNSuccess QNSqnConnectionImpl::GetError(QNString& message, QNString& state, int32_t& native) {
  return diagnostics_.Pop(message, state, native);
}

QNSuccess QNSqnConnectionImpl::GetOption(int option, QNString& text) {
  switch (option) {
    case kQNSqnOptionReset:
    case kQNSqnOptionAskBeforeExecute:
      text = options_[option];
      return QNSuccess::Ok();
    case kQNSqnOptionRowsPerFetch:
      text = QNString::FromLong(rowsPerFetch_);
      return QNSuccess::Ok();
    case kQNSqnOptionDriverName:
      if (auto it = options_.find(option); it != options_.end()) {
        text = it->second;
        return QNSuccess::Ok();
      }
      [[fallthrough]];
    case kQNSqnOptionDbmsName:
    case kQNSqnOptionDbmsVersion:
    case kQNSqnOptionDriverFile:
    case kQNSqnOptionDriverVersion:
    case kQNSqnOptionQuoteChar:
    case kQNSqnOptionDrainResults:
    case kQNSqnOptionDescribeOnPrepare: {
      QNString value;
      QNSqnConnectParams params = Params();
      const CredentialsWipe wipe(params);
      // A layer that connects briefly to answer is bounded too; a bad setting
      // keeps its default here and is reported by Connect.
      QNSqnDiagnostics unreported;
      (void)QNSqnReadTimeouts(params.timeouts, unreported);
      if (!layer_->Option(option, params, value)) return QNSuccess::Fail(kQNSqnNoData);
      text = value;
      return QNSuccess::Ok();
    }
    default:
      return diagnostics_.Error(QNString::Format("unknown connection option %d", option).view(), "HY092");
  }
}

QNSuccess QNSqnConnectionImpl::SetOption(int option, std::string_view text) {
  switch (option) {
    case kQNSqnOptionReset:
      if (text != "0" && text != "1") break;
      options_[option] = text;
      return QNSuccess::Ok();
    case kQNSqnOptionAskBeforeExecute:
      if (!IsYesNo(text)) break;
      options_[option] = text;
      return QNSuccess::Ok();
    case kQNSqnOptionRowsPerFetch: {
      int32_t rows = 0;
      auto r = std::from_chars(text.data(), text.data() + text.size(), rows);
      if (r.ec != std::errc() || r.ptr != text.data() + text.size() || rows < 1 || rows > 1000000) break;
      rowsPerFetch_ = rows;
      return QNSuccess::Ok();
    }
    case kQNSqnOptionDriverName:
      options_[option] = text;
      return QNSuccess::Ok();
    default:
      return diagnostics_.Error(QNString::Format("connection option %d cannot be set", option).view(), "HY092");
  }
  return diagnostics_.Error(QNString::Format("invalid value for connection option %d", option).view(), "HY024");
}

QNSuccess QNSqnConnectionImpl::SetOptionNumber(int option, int32_t value) {
  if (option == kQNSqnOptionOneRowPerFetch) {
    oneRowCursors_ = value != 0;
    return QNSuccess::Ok();
  }
  return diagnostics_.Error(QNString::Format("connection option %d cannot be set", option).view(), "HY092");
}

QNSuccess QNSqnConnectionImpl::GetInfo(int info, QNString& text) {
  if (info == kQNSqnInfoRowsPerFetch) {
    text = QNString::FromLong(oneRowCursors_ ? 1 : rowsPerFetch_);
    return QNSuccess::Ok();
  }
  return diagnostics_.Error(QNString::Format("unknown connection info %d", info).view(), "HY096");
}

QNSuccess QNSqnConnectionImpl::GetInfoNumber(int info, int32_t& value) {
  if (info == kQNSqnInfoCanShowStatement) {
    value = 1;
    return QNSuccess::Ok();
  }
  if (info == kQNSqnInfoRowsPerFetch) {
    value = oneRowCursors_ ? 1 : rowsPerFetch_;
    return QNSuccess::Ok();
  }
  return diagnostics_.Error(QNString::Format("unknown connection info %d", info).view(), "HY096");
}
