/*
 * Holds the plug-in's database object and its language objects, and prepares each new session. The
 * constructor only wires them together; the connection arrives later from DBSync, and
 * Database1AfterConnect then sets the role and the company. Translated texts are loaded once
 * construction is over.
 */
#include "frame/U_Datamodule_Library.h"

#include "globals/U_NORIX.h"
#include "core/Exceptions.h"
#include "core/Settings.h"
#include "platform/data/TDatabase.h"
#include "platform/data/TQuery.h"
#include "platform/ui/Localizer.h"
#include "platform/ui/siLang.h"

#include <QDir>
#include <QFileInfo>

TDataModule_Library* DataModule_Library = nullptr;

namespace {

const QString SetEmpresaSql = QStringLiteral("BEGIN NORIX.PKG_NORIX.SET_EMPRESA(:empresa); END;");

// The caller must have tied the query to a database first; both callers do so in their own way.
void ExecutaSetEmpresa(db::TQuery& query, double empresa)
{
    query.SQL.SetText(SetEmpresaSql);
    query.ParamByName(QStringLiteral("empresa"))->SetAsFloat(empresa);
    query.ExecSQL();
}

} // namespace

TDataModule_Library::TDataModule_Library(core::TComponent* owner) : core::TComponent(owner)
{
    SetName(QStringLiteral("DataModule_Library"));

    Database1 = new db::TDatabase(this);
    Database1->SetName(QStringLiteral("Database1"));
    Database1->SetDatabaseName(QStringLiteral("Data_Base"));
    Database1->LoginPrompt = false;
    // The handler may hold this because Database1 is owned by the data module and goes with it.
    Database1->AfterConnect = [this](db::TDatabase& sender) { Database1AfterConnect(sender); };

    siLangDispatcher_Main = new ui::TsiLangDispatcher(this);
    siLangDispatcher_Main->SetName(QStringLiteral("siLangDispatcher_Main"));
    siLangDispatcher_Main->SetActiveLanguage(1);

    cxLocalizer = new ui::TcxLocalizer(this);
    cxLocalizer->SetName(QStringLiteral("cxLocalizer"));
}

void TDataModule_Library::AfterConstruction()
{
    DataModuleCreate(this);
}

void TDataModule_Library::Database1AfterConnect(db::TDatabase& Sender)
{
    // The role is activated before the company is set, so the package call runs with it.
    U_NORIX::AtivaPapelSessao(Sender);
    core::Owned<db::TQuery> query(new db::TQuery);
    query->SetDatabase(&Sender);
    bool numeric = false;
    const double empresa = Sender.Params.Values(QStringLiteral("DEFAULT COMPANY")).trimmed().toDouble(&numeric);
    // "12" sets company 12; a missing or non-numeric value sets 1.
    ExecutaSetEmpresa(*query, numeric ? empresa : 1);
}

void TDataModule_Library::SetEmpresa(double codigo_empresa)
{
    core::Owned<db::TQuery> query(new db::TQuery);
    query->SetDatabaseName(QStringLiteral("Data_Base"));
    ExecutaSetEmpresa(*query, codigo_empresa);
}

QString TDataModule_Library::ArquivoTraducao()
{
    return QDir(core::ExecutableDir()).filePath(QStringLiteral("traducaodevexpress.ini"));
}

void TDataModule_Library::DataModuleCreate(core::TObject* Sender)
{
    const QString arquivo = ArquivoTraducao();
    if (!QFileInfo::exists(arquivo))
        return;   // the component library keeps its built-in texts
    // The texts are loaded before a language is picked from them and switched on.
    cxLocalizer->LoadFromFile(arquivo);
    cxLocalizer->SetLanguageIndex(1);
    cxLocalizer->SetActive(true);
}
