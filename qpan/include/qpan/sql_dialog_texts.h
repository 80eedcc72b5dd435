// Numbers of the query SQL dialog's resource texts (qpan/texts.tsv).
#pragma once

#include <cstdint>

inline constexpr int32_t kQNTextSqlCaption = 25371;
inline constexpr int32_t kQNTextSqlKeep = 25372;
inline constexpr int32_t kQNTextSqlOK = 25373;
inline constexpr int32_t kQNTextSqlCancel = 25374;
// Tool tips, which the buttons here show as their labels.
inline constexpr int32_t kQNTextSqlHelp = 25375;
inline constexpr int32_t kQNTextSqlRegenerate = 25376;
inline constexpr int32_t kQNTextSqlCheck = 25377;
// A file that could not be written (%s: its path, then the reason).
inline constexpr int32_t kQNTextSqlSaveFailed = 25378;
inline constexpr int32_t kQNTextSqlSave = 25379;

// The check's message box.
inline constexpr int32_t kQNTextSqlCheckTitle = 25415;
inline constexpr int32_t kQNTextSqlCheckNoConnection = 25416;
inline constexpr int32_t kQNTextSqlCheckValid = 25417;
inline constexpr int32_t kQNTextSqlCheckColumns = 25418;
inline constexpr int32_t kQNTextSqlCheckRefused = 25419;

// The save chooser.
inline constexpr int32_t kQNTextSqlSaveTitle = 25436;
inline constexpr int32_t kQNTextSqlSaveFilter = 25437;

// The select tree: the only node when there is no tree, the node of each
// combination kind (0 a single select, 1 UNION ... 5 SYNCHRO), and a member
// select, followed by its number.
inline constexpr int32_t kQNTextSqlNoTree = 25053;
inline constexpr int32_t kQNTextSqlUnion = 25054;
inline constexpr int32_t kQNTextSqlMinus = 25055;
inline constexpr int32_t kQNTextSqlIntersect = 25056;
inline constexpr int32_t kQNTextSqlJoin = 25057;
inline constexpr int32_t kQNTextSqlSynchro = 25058;
inline constexpr int32_t kQNTextSqlSingle = 25059;
inline constexpr int32_t kQNTextSqlMember = 25060;
