#pragma once
// The program's one database connection ("RUZAZ"), its scratch query and its transactions.
#include "foundation/Types.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <memory>

enum class TDbEngine { SQLite, PostgreSQL };

// The connection's parameters. DBQ is the data source's database: a file path for the embedded
// engine, or "postgresql://user:password@host:port/database" for a server.
struct TConnectionParams {
    QString DataSource = QStringLiteral("ZIDIZ");
    QString UserName = QStringLiteral("admin");
    QString Password = QStringLiteral("dwirnlox");
    QString DBQ;
};

class TCompanyDM {
public:
    explicit TCompanyDM(const QString& connectionName = QStringLiteral("RUZAZ"));
    ~TCompanyDM();
    TCompanyDM(const TCompanyDM&) = delete;
    TCompanyDM& operator=(const TCompanyDM&) = delete;

    TConnectionParams Params;

    // One attempt with Params; throws ESystemError (missing file) or EDatabaseError.
    void Connect();
    // The start sequence's connection: Params first, then once more without user name and password.
    void ConnectWithFallback();
    void Disconnect();
    bool Connected() const;

    QSqlDatabase dbCLM() const;
    QSqlQuery& qryTemp();
    TDbEngine Engine() const { return FEngine; }
    QString ConnectionName() const { return FConnectionName; }

    // The connection manager's scratch directory for temporary tables.
    QString PrivateDir() const { return FPrivateDir; }
    void SetPrivateDir(const QString& dir);

    // Transactions nest: only the outermost start and commit reach the engine. A roll-back at any
    // depth rolls the whole transaction back, and the outer commit then fails.
    void StartTransaction();
    void Commit();
    void Rollback();
    bool InTransaction() const { return FDepth > 0; }
    int TransactionDepth() const { return FDepth; }

    // Runs one statement on a fresh query with bound parameters; throws EDatabaseError.
    QSqlQuery Exec(const QString& sql, const TSqlParams& params = {});
    // Prepares and binds without running.
    QSqlQuery Prepare(const QString& sql, const TSqlParams& params = {});

    // The instance the free-standing record utilities use (not owned).
    static TCompanyDM* Current();
    static void SetCurrent(TCompanyDM* dm);

private:
    void OpenWith(const QString& user, const QString& password);
    void ExecControl(const QString& sql);

    QString FConnectionName;
    TDbEngine FEngine = TDbEngine::SQLite;
    std::unique_ptr<QSqlQuery> FQryTemp;
    QString FPrivateDir;
    int FDepth = 0;
    bool FRolledBack = false;
};

// Rolls back unless committed. Nested guards fold into the outermost transaction.
class TTransactionGuard {
public:
    explicit TTransactionGuard(TCompanyDM& dm);
    TTransactionGuard();  // on TCompanyDM::Current()
    ~TTransactionGuard();
    TTransactionGuard(const TTransactionGuard&) = delete;
    TTransactionGuard& operator=(const TTransactionGuard&) = delete;
    void Commit();
    void Rollback();

private:
    TCompanyDM& FDM;
    bool FDone = false;
};

// Binds the parameters that the statement names; values go through ToDbValue.
void BindParams(QSqlQuery& query, const TSqlParams& params);
