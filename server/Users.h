#pragma once
// Database users and the password-protected role of the system, kept as Oracle's dictionary keeps
// them: "SYS.USER$" (USER#, NAME, TYPE# 1 user / 0 role, PASSWORD) and "SYS.SYSAUTH$" (GRANTEE#,
// PRIVILEGE#). A role's password is stored as a salted hash, never as text.
#include "server/Session.h"

namespace server {

// Creates the dictionary on a new database: the demo user and the role NORIX_USER granted to it.
// The role's password is the installation's setting NORIX_ROLE_PASSWORD (core::InstallationSetting); without it
// the role gets a password that nothing opens. Every login holds the role.
void installUsers(Session& session);
// Empties the dictionary of a database that holds it; with `installation`, it then holds this
// installation's users as installUsers() writes them.
void replaceUsers(Session& session, bool installation);

// Adds `password` to those that open the system's role, or takes it away again: each demo run of
// a database lends a password of its own, which stays valid while other runs start and end. Each
// is one transaction under the database's write lock, so runs starting together never interleave;
// neither rewrites the dictionary's users.
void addRolePassword(Session& session, const QString& password);
void removeRolePassword(Session& session, const QString& password);

// The user's number (Oracle's UID); a login the dictionary does not list gets a stable number.
int userIdOf(Session& session, const QString& user);

// "SET ROLE name IDENTIFIED BY password": ORA-01979 unless the password is the role's.
void enableRole(Session& session, const QString& statement);

} // namespace server
