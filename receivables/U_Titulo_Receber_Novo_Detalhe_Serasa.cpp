// The "Serasa/PEFIN" tab of the receivable title detail: the title's credit-bureau items and the
// boleto of one. The server makes a temporary title for the item's boleto; the engine draws it into
// the item; the temporary title goes again. All of it is one transaction, so a failure anywhere
// leaves neither the temporary title nor the item pointing at it.
#include "boletos/U_EdocImpressaoBoleto.h"
#include "framework/Componentes.h"
#include "globals/U_NORIX.h"
#include "core/Exceptions.h"
#include "platform/data/Transaction.h"
#include "platform/ui/Dialogs.h"
#include "receivables/U_Titulo_Receber_Novo.h"
#include "receivables/U_Titulo_Receber_Novo_Detalhe.h"

using namespace U_NORIX;

// Only builds the tab: Q_BoletoSerasa is neither bound nor opened here, which is left to
// AbreBoletoSerasa. This has to run first, because the other two methods use the query and the
// button without testing the pointers.
void TF_Titulo_Receber_Novo_Detalhe::CriaAbaSerasa()
{
    // The title is matched through an IN on the item's documents rather than a join, so an item
    // gives one row even when the title stands in several of its documents. Only items whose
    // INDICADOR_TIPO_COMUNICADO is 'B' are listed.
    Q_BoletoSerasa = CriaQuery(this, QStringLiteral("Q_BoletoSerasa"), QStringLiteral(R"(SELECT /*PRG #4050*/ I.CODIGO_EMPRESA, I.DATA_EMISSAO, I.DATA_VENCIMENTO, I.VALOR_BOLETO, I.ID_ESPECIE_COBRANCA,
       I.ID_SERASA_PEFIN_ITEM, I.SEQUENCIAL_TITULO_GERADO, I.NUMERO_TITULO, I.NUMERO_TITULO_BANCO, I.DATA_BASE,
       S.DATA_FECHAMENTO, S.USUARIO_FECHAMENTO, S.NUMERO_REMESSA
  FROM NORIX_FIN.SERASA_PEFIN_ITEM I
  JOIN NORIX_FIN.SERASA_PEFIN S ON S.ID_SERASA_PEFIN = I.ID_SERASA_PEFIN
 WHERE I.INDICADOR_TIPO_COMUNICADO = 'B'
   AND I.ID_SERASA_PEFIN_ITEM IN (SELECT D.ID_SERASA_PEFIN_ITEM FROM NORIX_FIN.SERASA_PEFIN_ITEM_DOCUMENTO D
                                   WHERE D.SEQUENCIAL_TITULO_RECEBER = :SEQUENCIAL_TITULO_RECEBER)
 ORDER BY I.ID_SERASA_PEFIN_ITEM)"));
    // The format is set at every open. FindField gives null for a column the result lacks, hence
    // the test.
    Q_BoletoSerasa->AfterOpen = [](db::TDataSet& d) {
        if (db::TField* f = d.FindField(QStringLiteral("VALOR_BOLETO")))
            f->DisplayFormat = QStringLiteral(",0.00");
    };
    DS_BoletoSerasa = CriaFonte(this, QStringLiteral("DS_BoletoSerasa"), Q_BoletoSerasa);
    pnlBotoesSerasa = CriaPainel(this, TabSerasa, QStringLiteral("pnlBotoesSerasa"), ui::alTop, 34);
    btnVisualizaBoletoSerasa = CriaSpeedButton(this, pnlBotoesSerasa, QStringLiteral("btnVisualizaBoletoSerasa"),
                                               QStringLiteral("Visualiza"), 4, 4, 90, 26);
    btnVisualizaBoletoSerasa->OnClick = ui::Method(this, &TF_Titulo_Receber_Novo_Detalhe::btnVisualizaBoletoSerasaClick);
    grdBoletoSerasa = CriaComponente<ui::TDBGrid>(this, TabSerasa, QStringLiteral("grdBoletoSerasa"));
    grdBoletoSerasa->SetAlign(ui::alClient);
    grdBoletoSerasa->SetReadOnly(true);
    grdBoletoSerasa->SetDataSource(DS_BoletoSerasa);
    // The captions hold accented letters and so go through fromUtf8; the column names are plain
    // ASCII, for which Latin-1 is enough.
    for (const auto& [campo, titulo, largura] : std::initializer_list<std::tuple<const char*, const char*, int>>{
             {"CODIGO_EMPRESA", "Empresa", 60}, {"NUMERO_TITULO", "Número Título", 110},
             {"NUMERO_TITULO_BANCO", "Número Título Banco", 130}, {"DATA_EMISSAO", "Emissão", 80},
             {"DATA_VENCIMENTO", "Vencimento", 80}, {"VALOR_BOLETO", "Valor", 90}})
        CriaColuna(grdBoletoSerasa, QLatin1String(campo), QString::fromUtf8(titulo), largura);
}

void TF_Titulo_Receber_Novo_Detalhe::AbreBoletoSerasa()
{
    // Closed before the parameter changes, so that the reopened query holds the rows of the title
    // now shown and not those of the previous one.
    Q_BoletoSerasa->Close();
    Q_BoletoSerasa->ParamByName(QStringLiteral("SEQUENCIAL_TITULO_RECEBER"))->SetAsFloat(Campo("CHAVE")->AsFloat());
    Q_BoletoSerasa->Open();
    // The button follows the result: a title with no item leaves it disabled, and the click
    // handler tests the same condition again.
    btnVisualizaBoletoSerasa->SetEnabled(!Q_BoletoSerasa->IsEmpty());
}

void TF_Titulo_Receber_Novo_Detalhe::btnVisualizaBoletoSerasaClick(core::TObject*)
{
    if (!btnVisualizaBoletoSerasa->Enabled() || !Q_BoletoSerasa->Active() || Q_BoletoSerasa->IsEmpty())
        return;
    const auto campo = [&](const char* nome) { return Q_BoletoSerasa->FieldByName(QLatin1String(nome)); };
    // Either field is enough to count the batch as closed; the refusal comes only when both the
    // closing date and the closing user are null. It comes before the transaction begins, so
    // nothing has to be undone.
    if (campo("DATA_FECHAMENTO")->IsNull() && campo("USUARIO_FECHAMENTO")->IsNull()) {
        ui::MessageDlg(QStringLiteral("Atenção! Não é possivel visualizar o boleto pois a remessa ")
                           + campo("NUMERO_REMESSA")->AsString() + QStringLiteral(" ainda não foi fechada. Por favor, verifique!"),
                       ui::mtError, {ui::mbOK});
        core::Abort();
    }
    const double item = campo("ID_SERASA_PEFIN_ITEM")->AsFloat();
    const core::TDateTime dataBase = campo("DATA_BASE")->AsDateTime();
    {
        // The server's block commits nothing: the temporary title is this transaction's.
        db::Transaction transacao(*Q_BoletoSerasa->Database());
        // Created without an owner, so the Owned wrapper is what frees it when the block ends,
        // also when an exception passes through.
        core::Owned<db::TQuery> gera(CriaQuery(nullptr, QStringLiteral("Q_GeraBoletoPefin"), QStringLiteral(R"(BEGIN
  :sequencial_titulo_gerado := norix_fin.pkg_serasa_pefin_item.gera_boleto_pefin(:p_id_serasa_pefin_item);
END;)")));
        gera->ParamByName(QStringLiteral("p_id_serasa_pefin_item"))->SetAsFloat(item);
        // The function's result comes back through this parameter, so its type and output
        // direction have to be set before ExecSQL. The key read from it afterwards is also the one
        // the delete below uses.
        db::TParam* gerado = gera->ParamByName(QStringLiteral("sequencial_titulo_gerado"));
        gerado->DataType = db::ftFloat;
        gerado->ParamType = db::ptOutput;
        gera->ExecSQL();
        const double titulo = gerado->AsFloat();
        // None of the values given to the boleto form below carries the temporary title's key; it
        // is handed over only through list 10. The list is emptied first so that it holds this one
        // title and none from an earlier run.
        LimpaClausulaIn(10);
        InsereClausulaIn(10, titulo);
        {
            // The inner block destroys the form before the temporary title is deleted, so the form
            // never outlives the row it was drawing.
            core::Owned<TF_eDocImpressaoBoleto> emissao(core::Create<TF_eDocImpressaoBoleto>(this));
            emissao->ImpressaoBoletoPelaTelaTituloReceber = ImpressaoBoletoPelaTelaTituloReceber;
            emissao->ID_SERASA_PEFIN_ITEM = item;
            emissao->Imprimir = 0;
            emissao->Empresa = Campo("CODIGO_EMPRESA")->AsFloat();
            emissao->GerarBoleto(QStringLiteral("M"), QStringLiteral("N"), 0, dataBase, QString(), true, true, false);
        }
        core::Owned<db::TQuery> remove(CriaQuery(nullptr, QStringLiteral("Q_RemoveTituloPefin"), QStringLiteral(
            "delete from norix_fin.titulo_receber where sequencial_titulo_receber = :sequencial_titulo_gerado")));
        remove->ParamByName(QStringLiteral("sequencial_titulo_gerado"))->SetAsFloat(titulo);
        remove->ExecSQL();
        // Sets the item's reference back to null, since the title it named was deleted just above.
        // The row is found by the item key saved before the transaction.
        core::Owned<db::TQuery> solta(CriaQuery(nullptr, QStringLiteral("Q_SoltaItemPefin"), QStringLiteral(
            "update norix_fin.serasa_pefin_item set sequencial_titulo_gerado = null where id_serasa_pefin_item = :id_serasa_pefin_item")));
        solta->ParamByName(QStringLiteral("id_serasa_pefin_item"))->SetAsFloat(item);
        solta->ExecSQL();
        // The last statement of the block: an exception in any step above skips it, and the work
        // stays uncommitted.
        transacao.Commit();
    }
    // Runs once the transaction object is gone, so the grid and the button reflect the committed
    // state.
    AbreBoletoSerasa();
}
