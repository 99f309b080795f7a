#pragma once
// The interpreter of the anonymous PL/SQL blocks the system sends. Whatever it does not understand
// fails with ORA-06550 naming the construct; nothing is ever skipped silently.
#include "server/Session.h"
#include "server/sql/Tokenizer.h"

#include <QHash>
#include <memory>

namespace server::plsql {

struct BindSlot {
    QVariant value;
    BindDirection direction = BindDirection::In;
    OracleType type = OracleType::Unknown;
};
using Binds = QHash<QString, BindSlot>;   // by upper-case bind name, without the colon

class Program;

// Parses a block once (the session caches the result per text).
std::shared_ptr<const Program> compile(const QString& blockText);
std::shared_ptr<const Program> compile(const QString& blockText, std::vector<sql::Token> tokens);   // tokenize(blockText)
QStringList parameters(const Program& program);   // bind names, order of first appearance
// Runs the block on the session; OUT and IN OUT binds are written back into `binds`, only when it
// succeeds. Undoing a failed block's work is the caller's: the session runs it in Engine::runBlock.
void run(const Program& program, Session& session, Binds& binds);

} // namespace server::plsql
