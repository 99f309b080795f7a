/*
 * Cancels one stand-alone outgoing invoice, the current row of the list window, with a reason
 * typed in a small dialog. The list's click handler first checks the right, the situation and the
 * NF-e settings, then shows the dialog modally. Confirming there runs one transaction: it looks
 * for a matching entry invoice in the destination company's database, then cancels the invoice,
 * restores its assets and settles its titles. These writes go straight to the database and not
 * through the list's dataset, so the list is reopened afterwards to show them.
 */
#include "invoices/standalone/U_Nota_Avulsa_Cancela.h"

#include <QRegularExpression>

#include "framework/Componentes.h"
#include "globals/U_NORIX.h"
#include "invoices/standalone/U_Nota_Avulsa.h"
#include "invoices/standalone/U_Nota_Avulsa_Comum.h"
#include "core/Exceptions.h"
#include "core/Settings.h"
#include "platform/data/TDatabase.h"
#include "platform/data/Transaction.h"

using namespace U_NORIX;

// The list is kept as a plain pointer and read when cancelling, for its current invoice and its
// selected company, so it must outlive this window. b_cancelaClick passes the same list as owner
// and as source.
TF_Nota_Avulsa_Cancela::TF_Nota_Avulsa_Cancela(core::TComponent* owner, TF_Nota_Avulsa* lista)
    : TFilter(owner), lista_(lista)
{
    SetName(QStringLiteral("F_Nota_Avulsa_Cancela"));
    SetCaption(QStringLiteral("Cancelamento de Nota Fiscal de Saída Avulsa"));
    SetClientWidth(380);
    SetClientHeight(110);
    Label1 = CriaLabel(this, this, QStringLiteral("Label1"), QStringLiteral("Motivo do Cancelamento"), 12, 48);
    Edit1 = CriaComponente<ui::TEdit>(this, this, QStringLiteral("Edit1"));
    Edit1->SetBounds(12, 64, 356, 21);
    // The reason is written to Observacoes_Livros_Fiscais of the invoice, so check that column
    // before raising this limit.
    Edit1->SetMaxLength(40);
    // The supplier code is found through the entity shared with the invoice's customer; when an
    // entity has suppliers 12 and 57, MAX takes 57. The left joins keep the transfer row even
    // without a destination warehouse or company, and DBLINK is then null.
    Q_Transferencia = CriaQuery(this, QStringLiteral("Q_Transferencia"), QStringLiteral(
        R"(SELECT /*PRG #4487*/ T.SEQUENCIAL_TRANSFERENCIA ID_TRANSFERENCIA, E.DBLINK, N.NOTA_SAIDA, N.DATA_EMISSAO,
       (SELECT MAX(F.CODIGO_FORNECEDOR) FROM NORIX_MAT.FORNECEDOR F JOIN NORIX_FIN.CLIENTE C ON C.ID_ENTIDADE = F.ID_ENTIDADE
         WHERE C.CODIGO_CLIENTE = N.CODIGO_CLIENTE) CODIGO_FORNECEDOR
  FROM NORIX_MAT.TRANSFERENCIA T
  JOIN NORIX_MAT.NOTA_SAIDA N ON N.SEQUENCIAL_NOTA_SAIDA = T.SEQUENCIAL_NOTA_SAIDA
  LEFT JOIN NORIX_MAT.ALMOXARIFADO A ON A.CODIGO_ALMOXARIFADO = T.CODIGO_ALMOXARIFADO_DESTINO
  LEFT JOIN NORIX_FIS.EMPRESA E ON E.CODIGO_EMPRESA = A.CODIGO_EMPRESA
 WHERE T.SEQUENCIAL_NOTA_SAIDA = :SEQUENCIAL_NOTA_SAIDA)"));
    // @MASTER is a marker for the database link, replaced in Cancela before the query is opened.
    // Keep its spelling the same in both places.
    Q_Destino = CriaQuery(this, QStringLiteral("Q_Destino"), QStringLiteral(
        R"(SELECT /*PRG# 4487*/ DATA_ENTRADA FROM NORIX_MAT.NOTA_ENTRADA@MASTER
 WHERE NOTA_ENTRADA = :NOTA_ENTRADA AND CODIGO_FORNECEDOR = :CODIGO_FORNECEDOR AND DATA_EMISSAO = :DATA_EMISSAO)"));
    OnShow = ui::Method(this, &TF_Nota_Avulsa_Cancela::FormShow);
}

// Keeps the query text while it still carries the @MASTER marker, for Cancela to start from.
void TF_Nota_Avulsa_Cancela::FormShow(core::TObject* Sender)
{
    sql_Destino = Q_Destino->SQL.Text();
}

// Any answer but Yes leaves before Cancela, with nothing read or written.
void TF_Nota_Avulsa_Cancela::B_OKClick(core::TObject* Sender)
{
    TFilter::B_OKClick(Sender);
    if (ui::MessageDlg(QStringLiteral("Confirma o cancelamento da Nota de Saida!"), ui::mtInformation, ui::mbYesNo)
        != ui::mrYes)
        return;
    Cancela();
}

// Every step below joins one transaction: it commits at the end or nothing of it stays.
void TF_Nota_Avulsa_Cancela::Cancela()
{
    db::TQuery* nota = lista_->Q_Nota_Saida;
    const QVariant chave = nota->FieldByName(QStringLiteral("SEQUENCIAL_NOTA_SAIDA"))->Value();
    db::Transaction transacao(*Q_Transferencia->Database());

    Q_Transferencia->Close();
    Q_Transferencia->ParamByName(QStringLiteral("SEQUENCIAL_NOTA_SAIDA"))->SetValue(chave);
    Q_Transferencia->Open();
    // Without a transfer, or with one whose destination has no link, there is no remote database
    // to ask and the cancellation goes straight on.
    if (!Q_Transferencia->IsEmpty() && !Q_Transferencia->FieldByName(QStringLiteral("DBLINK"))->IsNull()) {
        const QString gravado = Q_Transferencia->FieldByName(QStringLiteral("DBLINK"))->AsString();
        const QString link = LinkConfigurado(gravado);
        // Without a usable link the destination cannot be checked, so the cancellation is refused
        // rather than done unchecked. Abort leaves by an exception, before the first write.
        if (link.isEmpty()) {
            ui::MessageDlg(QStringLiteral("O link de banco de dados \"%1\" da empresa de destino não está configurado "
                                          "nesta instalação! Cancelamento não realizado.")
                               .arg(gravado),
                           ui::mtError, {ui::mbOK});
            core::Abort();
        }
        Q_Destino->Close();
        // Starts again from the text with the marker, since a text already replaced has no @MASTER
        // left to find. With the link FILIAL2, for example, NOTA_ENTRADA@MASTER becomes
        // NOTA_ENTRADA@FILIAL2. If FormShow has not run, the query's current text serves.
        Q_Destino->SQL.SetText(sql_Destino.isEmpty() ? Q_Destino->SQL.Text() : sql_Destino);
        SubstituiTextoSQL(*Q_Destino, QStringLiteral("@MASTER"), QLatin1Char('@') + link);
        Q_Destino->ParamByName(QStringLiteral("NOTA_ENTRADA"))->SetValue(Q_Transferencia->FieldByName(QStringLiteral("NOTA_SAIDA"))->Value());
        Q_Destino->ParamByName(QStringLiteral("CODIGO_FORNECEDOR"))
            ->SetValue(Q_Transferencia->FieldByName(QStringLiteral("CODIGO_FORNECEDOR"))->Value());
        // The query compares the issue date by equality, so a differing time of day would also
        // keep the entry invoice from being found.
        Q_Destino->ParamByName(QStringLiteral("DATA_EMISSAO"))
            ->SetAsDateTime(Q_Transferencia->FieldByName(QStringLiteral("DATA_EMISSAO"))->AsDateTime());
        Q_Destino->Open();
        // One entry invoice with the same number, supplier and issue date is enough to stop here,
        // while nothing has been written yet.
        if (!Q_Destino->IsEmpty()) {
            ui::MessageDlg(QStringLiteral("Não é possível cancelar a Nota de Saída porque já existe uma Nota de Entrada "
                                          "de mesmo número ligada à ela! "),
                           ui::mtError, {ui::mbOK});
            core::Abort();
        }
    }

    // Binds by name, so the map's own key order does not matter, but each key must name a
    // parameter of the statement.
    const auto executa = [](const QString& sql, const QVariantMap& binds) {
        auto q = nota_avulsa::Comando(sql);
        for (auto it = binds.begin(); it != binds.end(); ++it)
            q->ParamByName(it.key())->SetValue(it.value());
        q->ExecSQL();
    };
    executa(QStringLiteral("BEGIN norix_mat.pkg_nota_saida.cancela_nota_saida_avulsa(:sequencial_nota_saida); END;"),
            {{QStringLiteral("sequencial_nota_saida"), chave}});
    // The typed reason replaces whatever the observation column held; it is not appended. 'C' is
    // the situation b_cancelaClick tests to leave a cancelled invoice alone.
    executa(QStringLiteral("Update /*PRG #4487*/ norix_mat.nota_saida set Observacoes_Livros_Fiscais = :mensagem, "
                           "Situacao = 'C' where sequencial_nota_saida = :sequencial"),
            {{QStringLiteral("mensagem"), Edit1->Text()}, {QStringLiteral("sequencial"), chave}});

    const QVariant patrimonial = BuscaValorCampo(QStringLiteral("norix_ven.categoria_pedido"), QStringLiteral("CONTROLE_PATRIMONIAL"),
                                                 QStringLiteral("sequencial_categoria_pedido"), QString(),
                                                 nota->FieldByName(QStringLiteral("SEQUENCIAL_CATEGORIA_PEDIDO"))->Value());
    // Each item with an asset hands back the cost object, location, responsible and situation that
    // the item row kept as previous. Items without ID_BEM are passed over.
    if (patrimonial.toString() == QLatin1String("1"))
        executa(QStringLiteral(R"(BEGIN
  FOR R IN (SELECT I.SEQUENCIAL_ITEM_NOTA_SERVICO, I.ID_BEM, I.OBJETO_CUSTO_BEM_ANTERIOR, I.ID_LOCAL_BEM_ANTERIOR,
                   I.RESPONSAVEL_BEM_ANTERIOR, I.SITUACAO_ANTERIOR, I.OBSERVACAO_LOCAL_BEM_ANTERIOR
              FROM NORIX_MAT.ITEM_NOTA_SERVICO I
             WHERE I.SEQUENCIAL_NOTA_SAIDA = :SEQUENCIAL_NOTA_SAIDA AND I.ID_BEM IS NOT NULL) LOOP
    NORIX_MAT.PKG_ITEM_NOTA_SERVICO.ATUALIZA_BEM(R.SEQUENCIAL_ITEM_NOTA_SERVICO, R.ID_BEM, NULL, '',
      R.OBJETO_CUSTO_BEM_ANTERIOR, R.ID_LOCAL_BEM_ANTERIOR, R.RESPONSAVEL_BEM_ANTERIOR, NULL, '',
      R.SITUACAO_ANTERIOR, R.OBSERVACAO_LOCAL_BEM_ANTERIOR);
  END LOOP;
END;)"),
                {{QStringLiteral("SEQUENCIAL_NOTA_SAIDA"), chave}});

    // Only titles with a collection instruction are settled by the cancellation.
    auto titulos = nota_avulsa::Comando(QStringLiteral(R"(SELECT /*PRG #4487*/ P.MODO_CANCELAMENTO_TITULO,
       P.CODIGO_BAIXA_CANCELAMENTO_NOTA, P.CODIGO_INSTRUCAO_CANCELAMENTO, R.SEQUENCIAL_TITULO_RECEBER,
       NORIX_FIN.PKG_TITULO_RECEBER.VALOR_ABERTO(R.SEQUENCIAL_TITULO_RECEBER) VALOR_ABERTO, COUNT(I.SEQUENCIAL_INSTRUCAO_RECEBER) INSTRUCOES
  FROM NORIX_FIN.RELACIONAMENTO_TITULO_RECEBER R
  JOIN NORIX_FIN.INSTRUCAO_TITULO I ON I.SEQUENCIAL_TITULO_RECEBER = R.SEQUENCIAL_TITULO_RECEBER
  LEFT JOIN NORIX_VEN.PARAMETROS P ON P.CODIGO_EMPRESA = :CODIGO_EMPRESA
 WHERE R.SEQUENCIAL_NOTA_SAIDA = :SEQUENCIAL_NOTA_SAIDA
 GROUP BY P.MODO_CANCELAMENTO_TITULO, P.CODIGO_BAIXA_CANCELAMENTO_NOTA, P.CODIGO_INSTRUCAO_CANCELAMENTO,
          R.SEQUENCIAL_TITULO_RECEBER
 ORDER BY R.SEQUENCIAL_TITULO_RECEBER)"));
    // The company comes from the list's selection, not from the invoice row. It picks the
    // parameters and goes to the settlement procedure.
    const QVariant empresa = lista_->combo_empresas->KeyValue();
    titulos->ParamByName(QStringLiteral("CODIGO_EMPRESA"))->SetValue(empresa);
    titulos->ParamByName(QStringLiteral("SEQUENCIAL_NOTA_SAIDA"))->SetValue(chave);
    titulos->Open();
    // Grouping gives one row per title, not per instruction: a title with three instructions is
    // settled once, not three times.
    for (; !titulos->Eof(); titulos->Next()) {
        const QVariant aberto = titulos->FieldByName(QStringLiteral("VALOR_ABERTO"))->Value();
        auto q = nota_avulsa::Comando(QStringLiteral(
            " BEGIN norix_nfe.pkg_nota_fiscal.gera_cancelamento_titulo(:sequencial_titulo_receber, :codigo_empresa, "
            ":valor_atualizado, :valor_baixa); END;"));
        q->ParamByName(QStringLiteral("sequencial_titulo_receber"))
            ->SetValue(titulos->FieldByName(QStringLiteral("SEQUENCIAL_TITULO_RECEBER"))->Value());
        q->ParamByName(QStringLiteral("codigo_empresa"))->SetValue(empresa);
        // Both amounts receive the title's open value, so a title with 150.00 still open is sent
        // 150.00 as updated value and 150.00 as settled value.
        for (const char* p : {"valor_atualizado", "valor_baixa"}) {
            q->ParamByName(QLatin1String(p))->DataType = db::ftFloat;
            q->ParamByName(QLatin1String(p))->SetValue(aberto);
        }
        q->ExecSQL();
    }
    transacao.Commit();
}

void TF_Nota_Avulsa::b_cancelaClick(core::TObject* Sender)
{
    // Cancelling writes the invoice: it needs the update right, and a cancelled invoice stays so.
    if (NO_Update) {
        ui::MessageDlg(QStringLiteral("Usuário sem permissão para alterar o registro!"), ui::mtWarning, {ui::mbOK});
        core::Abort();
    }
    // An empty list or an invoice already cancelled ends here without a message.
    if (Q_Nota_Saida->IsEmpty() || Q_Nota_Saida->FieldByName(QStringLiteral("SITUACAO"))->AsString() == QLatin1String("C"))
        return;
    const QVariant chave = Q_Nota_Saida->FieldByName(QStringLiteral("SEQUENCIAL_NOTA_SAIDA"))->Value();
    auto papel = nota_avulsa::Comando(QStringLiteral(
        "SELECT /*PRG #4486*/ norix_mat.pkg_nota_saida.imprime_nota_avulsa_papel(:SEQUENCIAL_NOTA_SAIDA) FROM DUAL"));
    papel->ParamByName(QStringLiteral("SEQUENCIAL_NOTA_SAIDA"))->SetValue(chave);
    papel->Open();
    // All four conditions must hold to turn the user away. With the three settings at 1, a result
    // of 0 from the package function shows the message, while a result of 1 goes on to the dialog.
    if (utiliza_nfe == 1 && tipo_ambiente == 1 && tipo_emissor == 1 && papel->Fields(0)->AsInteger() == 0) {
        ui::MessageDlg(QStringLiteral("Para cancelar a(s) nota(s) selecionada(s) utilize o Emissor Norix."),
                       ui::mtInformation, {ui::mbOK});
        return;
    }
    {
        // The inner block releases the dialog before the list it points to is reopened.
        core::Owned<TF_Nota_Avulsa_Cancela> cancela(core::Create<TF_Nota_Avulsa_Cancela>(this, this));
        cancela->ShowModal();
    }
    // The dialog's result is not read, so the list is reopened even when the user gave up. The key
    // was taken beforehand because closing loses the current row; if the list's filters now leave
    // the invoice out, Locate does not find it.
    Q_Nota_Saida->Close();
    Q_Nota_Saida->Open();
    Q_Nota_Saida->Locate(QStringLiteral("SEQUENCIAL_NOTA_SAIDA"), chave);
}
