// The embedded engine behind the data classes' seam: a session of the engine, lent or owned.
#include "platform/data/Connection.h"
#include "server/Engine.h"

namespace db {

namespace {

// Carries out the Connection contract on one engine session. The work goes through session_
// whether the session is lent or owned; owned_ only decides whether this object also rolls back
// and destroys it.
class EmbeddedConnection final : public Connection {
public:
    EmbeddedConnection(server::Session& session, std::unique_ptr<server::Session> owned)
        : session_(session), owned_(std::move(owned))
    {
    }

    ~EmbeddedConnection() override
    {
        // A lent session keeps its pending work, which its owner may still commit.
        if (!owned_)
            return;
        try {
            owned_->rollback();   // as a logoff without commit does
        } catch (const std::exception&) {
            // The session is going away either way; nothing more can be undone.
        }
    }

    std::unique_ptr<server::Cursor> prepare(const QString& sql) override { return session_.prepare(sql); }
    bool openReadsHoldDatabase() const override { return true; }

    std::optional<RoutineSignature> describeRoutine(const QString& qualifiedName) override
    {
        const server::Routine* routine = server::Routines::instance().find(qualifiedName);
        if (!routine)
            return std::nullopt;
        // The signature is built from the routine's own fields, so callers never hold the pointer
        // that find() returned.
        return RoutineSignature{routine->returns, routine->parameters};
    }

    QString callStatement(const QString& qualifiedName, const QStringList& arguments,
                          const QString& result) const override
    {
        // For S.P.F with arguments A and B and result R this builds "BEGIN :R := S.P.F(:A, :B);
        // END;". Without arguments the parentheses are left out, and without a result the
        // assignment is.
        QString call = qualifiedName;
        if (!arguments.isEmpty())
            call += QStringLiteral("(:") + arguments.join(QStringLiteral(", :")) + QLatin1Char(')');
        const QString assign = result.isEmpty() ? QString() : QLatin1Char(':') + result + QStringLiteral(" := ");
        return QStringLiteral("BEGIN ") + assign + call + QStringLiteral("; END;");
    }

    void commit() override { session_.commit(); }
    void rollback() override { session_.rollback(); }
    bool inTransaction() const override { return session_.inTransaction(); }

    void savepoint(const QString& name) override { session_.engine().savepoint(name); }
    void rollbackToSavepoint(const QString& name) override { session_.engine().rollbackTo(name); }
    void releaseSavepoint(const QString& name) override { session_.engine().release(name); }

    std::unique_ptr<Connection> openSibling(const QString& user, const QString&) const override
    {
        // The engine has no logins: the password is not read.
        return embeddedConnection(session_.openSibling(user));
    }

    server::Session* embeddedSession() const override { return &session_; }

private:
    // Refers to the session in owned_ when that is set; otherwise the lender must keep the session
    // alive as long as this connection.
    server::Session& session_;
    std::unique_ptr<server::Session> owned_;
};

} // namespace

std::unique_ptr<Connection> embeddedConnection(server::Session& session)
{
    return std::make_unique<EmbeddedConnection>(session, nullptr);
}

std::unique_ptr<Connection> embeddedConnection(std::unique_ptr<server::Session> session)
{
    // The session must not be null, as it is dereferenced here. The reference stays good after the
    // move, which hands over the pointer and leaves the session where it is.
    server::Session& s = *session;
    return std::make_unique<EmbeddedConnection>(s, std::move(session));
}

} // namespace db
