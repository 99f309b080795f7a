/*
 * Takes a verification key typed by the user and marks one rejected RPS as sent, through an ODBC
 * connection to a table outside the main database. The caller first gives number, series and CNPJ
 * through setarRPS, and B_OKClick then checks the input, the user's right and the key's shape
 * before touching anything. The ODBC update stays pending until the audit row has been saved in
 * the main database, and only then is it committed.
 */
#include "edoc/dialogs/U_eDocSetaChaveNFSe.h"

#include "edoc/U_eDoc.h"
#include "framework/Componentes.h"
#include "globals/U_NORIX.h"
#include "core/Settings.h"
#include "platform/data/TDatabase.h"
#include "platform/odbc/OdbcConnection.h"
#include "platform/ui/Dialogs.h"

#include <QRegularExpression>

TF_eDocSetaChaveNFSe::TF_eDocSetaChaveNFSe(core::TComponent* owner) : TFilter(owner)
{
    SetName(QStringLiteral("F_eDocSetaChaveNFSe"));
    SetCaption(QStringLiteral("Informe Chave NFSe"));
    SetClientWidth(420);
    SetClientHeight(190);
    CriaLabel(this, this, QStringLiteral("Label1"), QStringLiteral("Informe Chave Consultada na Prefeitura"), 8, 44);
    edChave = CriaComponente<ui::TEdit>(this, this, QStringLiteral("edChave"));
    edChave->SetBounds(8, 60, 200, 21);
    // Nine characters are exactly the 4 + hyphen + 4 accepted by chaveValida.
    edChave->SetMaxLength(9);
    CriaLabel(this, this, QStringLiteral("Label2"), QStringLiteral("NFSe"), 220, 44);
    edNFSe = CriaComponente<ui::TEdit>(this, this, QStringLiteral("edNFSe"));
    edNFSe->SetBounds(220, 60, 120, 21);
    ui::TLabel* explicacao = CriaLabel(
        this, this, QStringLiteral("Label3"),
        QStringLiteral("É necessário informar manualmente a chave da nota consultada na prefeitura. Porque por algum "
                       "motivo a prefeitura não retornou essa chave da nota que é composta por 8 letras separadas por "
                       "um hifen, por exemplo: ABCD-XYZW"),
        8, 92);
    explicacao->SetWordWrap(true);
    explicacao->SetBounds(8, 92, 404, 90);
}

// Must be called before the dialog is shown. The number remains editable in its box, whereas
// series and CNPJ are kept unseen and go straight into the update's filter.
void TF_eDocSetaChaveNFSe::setarRPS(const QString& numero, const QString& serie, const QString& cnpj)
{
    edNFSe->SetText(numero);
    serie_ = serie;
    cnpj_ = cnpj;
}

// A setting made only of blanks is trimmed to nothing and counts as not set.
QString TF_eDocSetaChaveNFSe::fonteDados()
{
    const QString nome = core::InstallationSetting(QStringLiteral("NORIX_EDOC_NFSE_DSN")).trimmed();
    return nome.isEmpty() ? QStringLiteral("EdocNFSe") : nome;
}

// The anchors demand the whole text: ABCD-XYZW passes, ABCD-XYZ and ABCDXYZW do not. Blanks are
// not removed here, so the caller trims first.
bool TF_eDocSetaChaveNFSe::chaveValida(const QString& chave)
{
    static const QRegularExpression formato(QStringLiteral("^[A-Za-z0-9]{4}-[A-Za-z0-9]{4}$"));
    return formato.match(chave).hasMatch();
}

void TF_eDocSetaChaveNFSe::B_OKClick(core::TObject* Sender)
{
    const QString chave = edChave->GetText().trimmed();
    const QString rps = edNFSe->GetText().trimmed();
    // A coarse first check for missing input. ABCDXYZW has 8 characters and gets past it, to be
    // refused later by chaveValida with a message that explains the format.
    if (chave.size() < 8 || rps.isEmpty()) {
        ui::ShowMessage(QStringLiteral("Informe a chave!"));
        return;
    }
    // Marking an RPS as sent at the city hall is a change of a fiscal document: the user's right,
    // the key's shape and the exact RPS (number, series, issuer) are checked, and it is audited.
    if (!TF_eDoc::usuarioPodeAlterarDocumentos(QStringLiteral("informar a chave de")))
        return;
    if (!chaveValida(chave)) {
        ui::MessageDlg(QStringLiteral("A chave informada não está no formato da prefeitura: 4 letras ou números, um "
                                      "hífen e mais 4 (por exemplo ABCD-XYZW)."),
                       ui::mtWarning, {ui::mbOK});
        return;
    }
    // The date comes from the server, so a wrong clock on the workstation does not reach the
    // protocol or the authorisation date.
    const QDate hoje = U_NORIX::DataHoraServidor().toQDateTime().date();
    const QString protocolo = chave + u'_' + hoje.toString(QStringLiteral("dd/MM/yyyy")) + QStringLiteral(" 00:00:00_1_2705101");
    odbc::Connection edoc(fonteDados());
    // The markers are filled by position, so the list must keep the order of the statement; rps
    // appears twice, as the new nnota and as the nrps searched for. The filter on REJEITADA means
    // that an RPS already marked as sent is not changed again.
    const qint64 linhas = edoc.execute(
        QStringLiteral("UPDATE TspdNFSe SET nprotocolo = ?, dtautorizacao = ?, nnota = ?, codverificacao = '', "
                       "situacao = 'ENVIADA' WHERE nrps = ? AND serierps = ? AND cnpj = ? AND situacao = 'REJEITADA'"),
        {protocolo, hoje, rps, rps, serie_, cnpj_});
    // Zero rows means that no rejected RPS has this number, series and CNPJ, so the user is told
    // which values were searched and the dialog stays open.
    if (linhas == 0) {
        edoc.rollback();
        ui::MessageDlg(QStringLiteral("Nenhuma RPS rejeitada foi encontrada com o número ") + rps + QStringLiteral(", série ")
                           + serie_ + QStringLiteral(" e CNPJ ") + cnpj_ + QStringLiteral(". Nada foi alterado."),
                       ui::mtWarning, {ui::mbOK});
        return;
    }
    // The audit row and the change are kept together: without the row nothing stays changed.
    core::Owned<db::TQuery> log(CriaQuery(nullptr, QStringLiteral("Q_LogChaveNFSe"), QStringLiteral(
        "INSERT INTO NORIX.LOG_NORIX (USUARIO, DATA, FORM, ACTION, OBSERVACAO) "
        "VALUES (USER, SYSDATE, 'TF_eDocSetaChaveNFSe', 'CHAVE NFSE', :OBSERVACAO)")));
    log->ParamByName(QStringLiteral("OBSERVACAO"))
        ->SetValue(QStringLiteral("RPS %1 série %2 CNPJ %3 marcada como ENVIADA com a chave %4").arg(rps, serie_, cnpj_, chave));
    try {
        // The two databases have separate transactions, so the order matters: the audit row is
        // saved first, and a failure there undoes the pending ODBC update before the error is
        // passed on.
        log->Database()->RunInTransaction([&] { log->ExecSQL(); });
    } catch (...) {
        edoc.rollback();
        throw;
    }
    edoc.commit();
    ui::ShowMessage(QStringLiteral("Ok, chave aplicada!"));
    SetModalResult(ui::mrOk);
    TFilter::B_OKClick(Sender);
}
