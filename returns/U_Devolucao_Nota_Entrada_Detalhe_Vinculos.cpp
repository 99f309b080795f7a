// The return editor's linked incoming invoices and returned items: linking and unlinking an invoice
// with its checks, the item checks before a post and what follows it, the item buttons, and the
// generation of the return invoice by the server.
#include "returns/U_Devolucao_Nota_Entrada_Detalhe.h"

#include <optional>

#include "framework/U_PesquisaGlobal.h"
#include "framework/U_PesquisaGlobal2.h"
#include "globals/U_NORIX.h"
#include "core/Exceptions.h"
#include "core/FormatFloat.h"
#include "core/TDateTime.h"
#include "platform/data/Transaction.h"
#include "returns/U_Devolucao_Nota_Entrada.h"
#include "returns/U_Devolucao_Nota_Entrada_Detalhe_Item.h"
#include "returns/U_Devolucao_Nota_Entrada_Detalhe_Lote.h"
#include "returns/U_Devolucao_Nota_Entrada_Detalhe_Tributacao.h"

namespace {

using Parametros = std::initializer_list<std::pair<const char*, QVariant>>;

// Builds a query on Data_Base with its text and parameters set but not yet run; Consulta opens it
// for rows and Executa runs it as a command. Parametros is a view over a temporary array that
// lives just as long as the call, so the pairs must be consumed here and never stored.
core::Owned<db::TQuery> Prepara(const QString& sql, Parametros parametros)
{
    core::Owned<db::TQuery> q(new db::TQuery(nullptr));
    // Statements run by these helpers go through Data_Base, while the transactions further down
    // are opened on a dataset's own Database(). Those transactions cover the helpers' statements
    // only as long as both names lead to the same connection.
    q->SetDatabaseName(QStringLiteral("Data_Base"));
    // The text goes in before the parameters are looked up, because ParamByName finds the names
    // that were parsed out of it.
    q->SQL.SetText(sql);
    for (const auto& [nome, valor] : parametros)
        q->ParamByName(QLatin1String(nome))->SetValue(valor);
    return q;
}

// Returns the open query with its ownership. In chains such as
// Consulta(...)->Fields(0)->AsInteger() the temporary query lives to the end of the full
// expression, so the value must be taken there; a field pointer kept for later would dangle.
core::Owned<db::TQuery> Consulta(const QString& sql, Parametros parametros)
{
    core::Owned<db::TQuery> q = Prepara(sql, parametros);
    q->Open();
    return q;
}

void Executa(const QString& sql, Parametros parametros)
{
    Prepara(sql, parametros)->ExecSQL();
}

// Turns a null or invalid value into 0, so a blank field and a stored zero look the same to the
// callers. Where the difference matters, the code tests IsNull() on the field first.
double Numero(const QVariant& v)
{
    return v.isValid() && !v.isNull() ? v.toDouble() : 0.0;
}

// Shows the message, then leaves by core::Abort. Callers rely on control not coming back: they
// have no return or else after it and go on as if the refused case were excluded.
void Erro(const QString& texto)
{
    ui::MessageDlg(texto, ui::mtError, {ui::mbOK});
    core::Abort();
}

} // namespace

// Gives the raw key, null included; a caller that needs a number passes it through Numero, where
// null becomes 0.
QVariant TF_Devolucao_Nota_Entrada_Detalhe::IdDevolucao() const
{
    return Cabecalho()->FieldByName(QStringLiteral("ID_NOTA_DEVOLUCAO"))->Value();
}

// Sums, over the incoming invoice's items, the received quantity minus what returns have already
// taken. With 100 received, 30 returned normally and 10 returned under a bulletin marked 'N', the
// 10 count as 0 and the result is 70. An invoice without items gives 0. No link is excluded from
// the sum, unlike in QuantidadeMaxima.
double TF_Devolucao_Nota_Entrada_Detalhe::TotalItensDevolviveis(const QVariant& sequencialNotaEntrada)
{
    // Only returns whose invoice stands count; a bulletin saying the goods stayed gives them back.
    auto q = Consulta(QStringLiteral(R"(SELECT /*PRG# 1612*/ NVL(SUM(IE.QUANTIDADE - NVL((
         SELECT SUM(DECODE(B.OPCAO_DEVOLUCAO, 'N', 0, I.QUANTIDADE))
           FROM NORIX_MAT.ITEM_NOTA_DEVOLUCAO I
           JOIN NORIX_MAT.ENTRADA_NOTA_DEVOLUCAO E ON E.ID_ENTRADA_NOTA_DEVOLUCAO = I.ID_ENTRADA_NOTA_DEVOLUCAO
           JOIN NORIX_MAT.NOTA_DEVOLUCAO D ON D.ID_NOTA_DEVOLUCAO = E.ID_NOTA_DEVOLUCAO
           JOIN NORIX_MAT.NOTA_SAIDA N ON N.SEQUENCIAL_NOTA_SAIDA = D.SEQUENCIAL_NOTA_SAIDA
           LEFT JOIN NORIX_VEN.BOLETIM_OCORRENCIA_DEV B ON B.SEQUENCIAL_NOTA_SAIDA = N.SEQUENCIAL_NOTA_SAIDA
          WHERE E.SEQUENCIAL_NOTA_ENTRADA = IE.SEQUENCIAL_NOTA_ENTRADA
            AND I.CODIGO_MATERIAL = IE.CODIGO_MATERIAL
            AND NVL(N.SITUACAO, ' ') NOT IN ('C', 'R')), 0)), 0) QUANTIDADE
  FROM NORIX_MAT.ITEM_ENTRADA IE
 WHERE IE.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA)"),
                      {{"SEQUENCIAL_NOTA_ENTRADA", sequencialNotaEntrada}});
    return Numero(q->Fields(0)->Value());
}

// Checks the header's financial return option against the invoice's payable titles and aborts on a
// mismatch. It writes nothing, so b_add_notaClick can call it before creating the link. Options
// outside the codes tested below pass.
void TF_Devolucao_Nota_Entrada_Detalhe::VerificaTituloPagar(const QVariant& sequencialNotaEntrada)
{
    TF_Devolucao_Nota_Entrada* lista = lista_;
    // An ICMS transfer skips the title checks altogether. Without a list window there is no such
    // flag, so the checks run.
    if (lista && lista->vnotaTransferenciaICMS != 0)
        return;
    // Titles come from one of two sources: those tied directly to the invoice when it has no rows
    // in VENCIMENTOS_NOTA, otherwise those its rows there point to. The window functions repeat
    // the total and the highest PAGFOR on each row, so reading the first row is enough. The same
    // invoice key is bound under three names because Prepara sets one value per name.
    auto q = Consulta(QStringLiteral(R"(SELECT T.*, SUM(NVL(T.VALOR_CARTEIRA, 0)) OVER () VALOR_CARTEIRA_TOTAL,
       MAX(T.PAGFOR) OVER () POSSUI_PAGFOR
  FROM (SELECT TP.SEQUENCIAL_TITULO_PAGAR, TP.DATA_VENCIMENTO, TP.VALOR_CARTEIRA,
               CASE WHEN EXISTS (SELECT 1 FROM NORIX_FIN.ITEM_PAGAMENTO_ELETRONICO P
                                  WHERE P.SEQUENCIAL_TITULO_PAGAR = TP.SEQUENCIAL_TITULO_PAGAR) THEN 1 ELSE 0 END PAGFOR
          FROM NORIX_FIN.TITULO_PAGAR TP
         WHERE TP.SEQUENCIAL_NOTA_ENTRADA = :NOTA
           AND NOT EXISTS (SELECT 1 FROM NORIX_MAT.VENCIMENTOS_NOTA V WHERE V.SEQUENCIAL_NOTA_ENTRADA = :NOTA2)
        UNION ALL
        SELECT TP.SEQUENCIAL_TITULO_PAGAR, TP.DATA_VENCIMENTO, TP.VALOR_CARTEIRA,
               CASE WHEN EXISTS (SELECT 1 FROM NORIX_FIN.ITEM_PAGAMENTO_ELETRONICO P
                                  WHERE P.SEQUENCIAL_TITULO_PAGAR = TP.SEQUENCIAL_TITULO_PAGAR) THEN 1 ELSE 0 END
          FROM NORIX_FIN.TITULO_PAGAR TP, NORIX_MAT.VENCIMENTOS_NOTA V
         WHERE V.SEQUENCIAL_NOTA_ENTRADA = :NOTA3
           AND TP.SEQUENCIAL_TITULO_PAGAR = V.SEQUENCIAL_TITULO_PAGAR) T
 ORDER BY T.DATA_VENCIMENTO)"),
                      {{"NOTA", sequencialNotaEntrada}, {"NOTA2", sequencialNotaEntrada}, {"NOTA3", sequencialNotaEntrada}});
    const QString opcao = Cabecalho()->FieldByName(QStringLiteral("DEVOLUCAO_FINANCEIRA_DEFAULT"))->AsString();
    const QString numero = U_NORIX::BuscaValorCampo(QStringLiteral("NORIX_MAT.NOTA_ENTRADA"), QStringLiteral("NOTA_ENTRADA"),
                                                    QStringLiteral("SEQUENCIAL_NOTA_ENTRADA"), QString(),
                                                    sequencialNotaEntrada).toString();
    const QString nota = QStringLiteral("Atenção! A Nota Devolvida \"") + numero + QStringLiteral("\"");
    const bool semTitulo = q->IsEmpty();
    // Tells whether the header's option is one of the listed codes; the comparison is exact.
    const auto in = [&](std::initializer_list<const char*> opcoes) {
        for (const char* o : opcoes)
            if (opcao == QLatin1String(o))
                return true;
        return false;
    };
    // These four options need at least one title to act on.
    if (in({"TR", "AB", "OC", "AD"}) && semTitulo)
        Erro(nota + QStringLiteral(" não possui Título a Pagar! Não é permitido ") + cmbDevolucaoFinanceiraDefault->Text()
             + QStringLiteral(" dessa Devolução. Verifique!"));
    // The opposite case: SD is accepted only for an invoice that has no title.
    if (opcao == QLatin1String("SD") && !semTitulo)
        Erro(nota + QStringLiteral(" possui Título a Pagar e a Devolução Financeira não foi informada. Verifique!"));
    // Refused only when at least one title is in an electronic payment and the titles'
    // VALOR_CARTEIRA adds up to zero or less. Two titles with 0 and 0, one of them sent, give
    // PAGFOR 1 and total 0 and are refused; with 0 and 150 the total is 150 and the link goes on.
    if (in({"AB", "OC"}) && !semTitulo && Numero(q->FieldByName(QStringLiteral("POSSUI_PAGFOR"))->Value()) > 0
        && Numero(q->FieldByName(QStringLiteral("VALOR_CARTEIRA_TOTAL"))->Value()) <= 0)
        Erro(nota + QStringLiteral(" possui Título a Pagar já enviado para o Pagfor! Por essa razão não é possível fazer "
                                   "a Devolução Financeira por Abatimento. Verifique!"));
}

// Builds the search statement for invoices that can be linked, limited to the header's supplier
// and company. A blank supplier or company reads as 0, so the filter stays in place and looks for
// code 0 instead of disappearing. The visible tab decides between the material rules and the
// cattle rules.
QString TF_Devolucao_Nota_Entrada_Detalhe::PesquisaNotasEntrada() const
{
    db::TDataSet* c = Cabecalho();
    // Both keys are numbers read from the header; written as numbers they cannot change the statement.
    const QString fornecedor = QString::number(qint64(Numero(c->FieldByName(QStringLiteral("CODIGO_FORNECEDOR"))->Value())));
    const QString empresa = QString::number(qint64(Numero(c->FieldByName(QStringLiteral("CODIGO_EMPRESA"))->Value())));
    // Shared select list and base filter, with %1 for the series heading, %2 for the supplier and
    // %3 for the company. The invoice key is the eighth column, the one b_add_notaClick names when
    // it opens the search, so moving columns means changing the numbers there too.
    const QString colunas = QStringLiteral(
        "SELECT N.ESPECIE \"Espécie\", N.SERIE \"%1\", N.NOTA_ENTRADA \"Nota Entrada\", N.DATA_ENTRADA \"Data Entrada\","
        " N.DATA_EMISSAO \"Data Emissão\","
        " TO_CHAR(N.VALOR_TOTAL, '999G999G999G999G990D99') \"Valor Total\","
        " N.CODIGO_EMPRESA \"Código Empresa\", N.SEQUENCIAL_NOTA_ENTRADA \"Sequencial Nota\""
        "  FROM NORIX_MAT.NOTA_ENTRADA N, NORIX_MAT.CATEGORIA_NOTA_ENTRADA C"
        " WHERE C.SEQUENCIAL_CATEGORIA_ENTRADA = N.SEQUENCIAL_CATEGORIA_ENTRADA"
        "   AND N.CODIGO_FORNECEDOR = %2 AND N.CODIGO_EMPRESA = %3"
        "   AND NVL(N.SITUACAO, ' ') NOT IN ('C', 'R', 'A')");
    // An invoice whose category has no physical reception must have SITUACAO 'F'. One whose
    // category has it must instead have no divergence row of type 'DO', whatever its SITUACAO
    // beyond the base filter.
    const QString recebidas = QStringLiteral(
        "   AND ((NVL(C.POSSUI_RECEPCAO_FISICA, 0) = 0 AND N.SITUACAO = 'F')"
        "        OR (NVL(C.POSSUI_RECEPCAO_FISICA, 0) = 1 AND NOT EXISTS (SELECT 1 FROM NORIX_MAT.NOTA_ENTRADA_DIVERGENCIA D"
        "             WHERE D.SEQUENCIAL_NOTA_ENTRADA = N.SEQUENCIAL_NOTA_ENTRADA AND D.TIPO = 'DO')))");
    const QString comItens = QStringLiteral(
        "   AND EXISTS (SELECT 1 FROM NORIX_MAT.ITEM_ENTRADA I WHERE I.SEQUENCIAL_NOTA_ENTRADA = N.SEQUENCIAL_NOTA_ENTRADA)");
    // For materials a second select is joined on: invoices in a category with material reception
    // that have an 'RF' divergence, which do not have to meet the reception rule above. Both
    // halves come from the same template, so their columns match as UNION ALL requires.
    if (TabSheet3->TabVisible())
        return colunas.arg(QStringLiteral("Série"), fornecedor, empresa) + recebidas + comItens
               + QStringLiteral(" UNION ALL ") + colunas.arg(QStringLiteral("Série"), fornecedor, empresa)
               + QStringLiteral("   AND NVL(C.POSSUI_RECEPCAO_MATERIAL, 0) = 1"
                                "   AND EXISTS (SELECT 1 FROM NORIX_MAT.NOTA_ENTRADA_DIVERGENCIA D"
                                "                WHERE D.SEQUENCIAL_NOTA_ENTRADA = N.SEQUENCIAL_NOTA_ENTRADA AND D.TIPO = 'RF')")
               + comItens;
    // For cattle the invoice must have rows in at least one of the two NORIX_PEC item tables;
    // ITEM_ENTRADA is not looked at.
    return colunas.arg(QStringLiteral("SÉRIE"), fornecedor, empresa) + recebidas
           + QStringLiteral("   AND (EXISTS (SELECT 1 FROM NORIX_PEC.ITEM_ESPECIE_NOTA I"
                            "                 WHERE I.SEQUENCIAL_NOTA_ENTRADA = N.SEQUENCIAL_NOTA_ENTRADA)"
                            "        OR EXISTS (SELECT 1 FROM NORIX_PEC.ITEM_DESCRICAO_NOTA I"
                            "                    WHERE I.SEQUENCIAL_NOTA_ENTRADA = N.SEQUENCIAL_NOTA_ENTRADA))");
}

// Links an incoming invoice chosen by the user. The checks come first and leave no link behind
// when they refuse. Then the link is posted and the outgoing invoice, the items, the freight, the
// ICMS and the tax lines are generated in that order; if a step throws, the link is taken out
// again through ExcluiNotaEntrada.
void TF_Devolucao_Nota_Entrada_Detalhe::b_add_notaClick(core::TObject*)
{
    db::TDataSet* cabecalho = Cabecalho();
    // Pending header changes are saved before the search, then the header goes back to edit. The
    // save is skipped while gerou_erro is set, that is, after a generation in Gerar_Devolucao that
    // failed.
    if (EmEdicao() && !gerou_erro) {
        Grava();
        cabecalho->Edit();
        // The three starting values are read again right after the save, so they match what was
        // just stored.
        serie_inicial = cabecalho->FieldByName(QStringLiteral("SERIE"))->AsString();
        especie_inicial = cabecalho->FieldByName(QStringLiteral("ESPECIE"))->AsString();
        nota_inicial = Numero(cabecalho->FieldByName(QStringLiteral("NUMERO_NOTA_SAIDA"))->Value());
    }
    const QVariant fornecedor = cabecalho->FieldByName(QStringLiteral("CODIGO_FORNECEDOR"))->Value();
    // The supplier must also exist as a client, matched by the ID_ENTIDADE both records share.
    // Otherwise the user is warned and nothing is linked.
    if (Consulta(QStringLiteral("SELECT COUNT(*) FROM NORIX_FIN.CLIENTE C, NORIX_MAT.FORNECEDOR F "
                                "WHERE F.CODIGO_FORNECEDOR = :CODIGO_FORNECEDOR AND C.ID_ENTIDADE = F.ID_ENTIDADE"),
                 {{"CODIGO_FORNECEDOR", fornecedor}})->Fields(0)->AsInteger() == 0) {
        ui::MessageDlg(QStringLiteral(" O Fornecedor não é um Cliente! Favor verificar !!"), ui::mtWarning, {ui::mbOK});
        return;
    }

    // The search window is a shared global one, so its size is remembered and put back both after
    // a normal choice and when Open throws.
    const int altura = F_PesquisaGlobal2->Height(), largura = F_PesquisaGlobal2->Width();
    F_PesquisaGlobal2->SetHeight(513);
    F_PesquisaGlobal2->SetWidth(693);
    QVariant escolhida;
    try {
        escolhida = F_PesquisaGlobal2->Open(PesquisaNotasEntrada(), 8, 3, 3, pgWordSearch);
    } catch (...) {
        F_PesquisaGlobal2->SetHeight(altura);
        F_PesquisaGlobal2->SetWidth(largura);
        throw;
    }
    F_PesquisaGlobal2->SetHeight(altura);
    F_PesquisaGlobal2->SetWidth(largura);
    // An invalid, null or empty choice means that nothing was picked, and the handler ends
    // quietly.
    if (!escolhida.isValid() || escolhida.isNull() || escolhida.toString().isEmpty())
        return;

    const QVariant propriedade = cabecalho->FieldByName(QStringLiteral("ID_PROPRIEDADE_RURAL"))->Value();
    // Applies only to a FRIG company whose header names a rural property. An invoice without a
    // property reads as 0 and so differs: header 12 and invoice 12 pass, header 12 and a blank
    // invoice property are refused.
    if (U_NORIX::RamoAtividadeEmpresa(Numero(cabecalho->FieldByName(QStringLiteral("CODIGO_EMPRESA"))->Value()))
            == QLatin1String("FRIG")
        && Numero(propriedade) != 0
        && Numero(U_NORIX::BuscaValorCampo(QStringLiteral("NORIX_MAT.NOTA_ENTRADA"), QStringLiteral("ID_PROPRIEDADE_RURAL"),
                                           QStringLiteral("SEQUENCIAL_NOTA_ENTRADA"), QString(), escolhida))
               != Numero(propriedade)) {
        ui::MessageDlg(QStringLiteral("A propriedade rural da nota é direfente da propriedade rural informada na devolução!"),
                       ui::mtInformation, {ui::mbOK});
        return;
    }
    TF_Devolucao_Nota_Entrada* lista = lista_;
    const double transferencia = lista ? lista->vnotaTransferenciaICMS : 0.0;
    // Only type S needs a quantity left to return, and an ICMS transfer is let through even when
    // nothing is left.
    if (cabecalho->FieldByName(QStringLiteral("TIPO_DEVOLUCAO"))->AsString() == QLatin1String("S")
        && TotalItensDevolviveis(escolhida) <= 0 && transferencia == 0) {
        ui::MessageDlg(QStringLiteral("Não há itens a serem devolvidos para a Nota de Entrada selecionada!"),
                       ui::mtInformation, {ui::mbOK});
        return;
    }
    // Last check before the first write; it leaves by abort, so the lines below are reached only
    // when the option fits the titles.
    VerificaTituloPagar(escolhida);

    // The key is drawn before the row is appended because the same number is needed three times:
    // in the row, in the call that generates the items, and to find the row again if a later step
    // fails.
    const double vinculo = U_NORIX::ProximaSequencia(QStringLiteral("NORIX_MAT.SQ_ENTRADA_NOTA_DEVOLUCAO"));
    Q_Entrada->Append();
    Q_Entrada->FieldByName(QStringLiteral("ID_ENTRADA_NOTA_DEVOLUCAO"))->SetValue(vinculo);
    Q_Entrada->FieldByName(QStringLiteral("ID_NOTA_DEVOLUCAO"))->SetValue(IdDevolucao());
    Q_Entrada->FieldByName(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA"))->SetValue(escolhida);
    Q_Entrada->Post();

    try {
        // Runs before the item generation and fills the header's SEQUENCIAL_NOTA_SAIDA from the
        // return's record. It also reopens Q_Entrada, so the cursor's place there cannot be relied
        // on afterwards.
        Gerar_Devolucao();
        // The server creates the returned items for this one link; the transfer flag and the
        // header's reversal flag go along as parameters.
        Executa(QStringLiteral("BEGIN NORIX_MAT.PKG_ENTRADA_NOTA_DEVOLUCAO.GERA_ITEM_NOTA_DEVOLUCAO(:sequencial_nota_entrada, "
                               ":id_entrada_nota_devolucao, :transferencia_icms, :gera_estorno_debito_indevido); END;"),
                {{"sequencial_nota_entrada", escolhida}, {"id_entrada_nota_devolucao", vinculo},
                 {"transferencia_icms", transferencia},
                 {"gera_estorno_debito_indevido", cabecalho->FieldByName(QStringLiteral("GERA_ESTORNO_DEB_IND_DEVOLUCAO"))->Value()}});
        // Freight is proposed only while the header has none. With item freights of 30 and 20 on
        // the linked invoice the header gets 50; linking a second invoice later leaves that 50
        // alone, because it is already above zero. The sum takes the incoming items' full freight
        // over the invoices linked so far.
        if (ValorCabecalho("VALOR_FRETE") <= 0) {
            auto frete = Consulta(QStringLiteral(
                "SELECT NVL(SUM(IE.VALOR_FRETE), 0) FROM NORIX_MAT.ITEM_ENTRADA IE, NORIX_MAT.ENTRADA_NOTA_DEVOLUCAO E "
                "WHERE E.ID_NOTA_DEVOLUCAO = :ID_NOTA_DEVOLUCAO AND IE.SEQUENCIAL_NOTA_ENTRADA = E.SEQUENCIAL_NOTA_ENTRADA"),
                {{"ID_NOTA_DEVOLUCAO", IdDevolucao()}});
            AtribuiCabecalho("VALOR_FRETE", Numero(frete->Fields(0)->Value()));
        }
        // The freight and the generated numbers are saved before the ICMS recalculation and the
        // tax lines, and the header is then put back in edit.
        if (EmEdicao()) {
            Grava();
            cabecalho->Edit();
        }
        RecalculaIcms(true);
        Gerar_Tributacao();
    } catch (const std::exception& e) {
        // The message is copied first, then the half-made link is removed, and the text is thrown
        // on as a core::Exception so that the user still sees the first cause.
        const QString texto = QString::fromUtf8(e.what());
        ReabrePorDevolucaoAtual(Q_Entrada);
        // ExcluiNotaEntrada deletes whatever row Q_Entrada stands on. The Locate after the reopen
        // is therefore essential: without it another invoice's link could be removed, and if the
        // row is not found nothing is deleted.
        if (Q_Entrada->Locate(QStringLiteral("ID_ENTRADA_NOTA_DEVOLUCAO"), vinculo))
            ExcluiNotaEntrada();
        throw core::Exception(texto);
    }
    ReabrePorDevolucaoAtual(Q_Entrada);
    // With a link in place the return type is locked, since the checks and the items generated
    // above were made for that type.
    Cabecalho()->FieldByName(QStringLiteral("TIPO_DEVOLUCAO"))->ReadOnly = true;
    ValidaNotaDevolucao();
}

// Tests the button's own state, so calling the handler directly obeys the same rule as a click.
// The real work is in ExcluiNotaEntrada, which asks no question because the failure path of
// b_add_notaClick uses it too.
void TF_Devolucao_Nota_Entrada_Detalhe::b_exclui_notaClick(core::TObject*)
{
    if (!b_exclui_nota->Enabled())
        return;
    if (ui::MessageDlg(QStringLiteral("Deseja excluir registro?"), ui::mtConfirmation, ui::mbYesNo) != ui::mrYes)
        return;
    if (Q_Entrada->IsEmpty())
        return;
    ExcluiNotaEntrada();
}

// Removes the link on Q_Entrada's current row, so the caller must have positioned it. If other
// links remain the taxes are generated again; if it was the last one, the header's amounts, its
// financial option and the tax lines are reset.
void TF_Devolucao_Nota_Entrada_Detalhe::ExcluiNotaEntrada()
{
    db::TDataSet* cabecalho = Cabecalho();
    // The key is kept before the deletes because the current row changes once the link is gone.
    const QVariant vinculo = Q_Entrada->FieldByName(QStringLiteral("ID_ENTRADA_NOTA_DEVOLUCAO"))->Value();
    // The link goes with what was generated for it, all or nothing; an error is the user's to see.
    db::Transaction transacao(*Q_Entrada->Database());
    // The transaction is declared outside the try, so it is still alive while the handler below
    // cancels the dataset's changes. Commit is reached only when each step has succeeded.
    try {
        // Children go before parents: lots, then items, then cattle items, then the link. The
        // subquery finds the lots through their items, so it must run while the items still exist.
        Executa(QStringLiteral("DELETE FROM NORIX_MAT.ITEM_NOTA_DEVOLUCAO_LOTE WHERE ID_ITEM_NOTA_DEVOLUCAO IN "
                               "(SELECT ID_ITEM_NOTA_DEVOLUCAO FROM NORIX_MAT.ITEM_NOTA_DEVOLUCAO "
                               "WHERE ID_ENTRADA_NOTA_DEVOLUCAO = :ID)"), {{"ID", vinculo}});
        Executa(QStringLiteral("DELETE FROM NORIX_MAT.ITEM_NOTA_DEVOLUCAO WHERE ID_ENTRADA_NOTA_DEVOLUCAO = :ID"),
                {{"ID", vinculo}});
        Executa(QStringLiteral("DELETE FROM NORIX_PEC.ITEM_NOTA_DEVOLUCAO WHERE ID_ENTRADA_NOTA_DEVOLUCAO = :ID"),
                {{"ID", vinculo}});
        Q_Entrada->Delete();
        // Reopened here so that the emptiness test sees the links that are really left on this
        // return.
        ReabrePorDevolucaoAtual(Q_Entrada);
        if (!Q_Entrada->IsEmpty()) {
            Gerar_Tributacao();
        } else {
            if (cabecalho->State() != db::dsEdit && cabecalho->State() != db::dsInsert)
                cabecalho->Edit();
            // FindField is used so that a header query without one of these columns is simply
            // skipped, where FieldByName would fail.
            for (const char* c : {"DESPESAS_ACESSORIAS", "DESP_ACESSORIAS_NOTA_ENTRADA", "DESCONTOS", "DESCONTOS_NOTA_ENTRADA"})
                if (db::TField* f = cabecalho->FindField(QLatin1String(c)))
                    f->SetAsFloat(0);
            cabecalho->FieldByName(QStringLiteral("DEVOLUCAO_FINANCEIRA_DEFAULT"))->Clear();
            // The option falls back to SD unless the list's material parameters are open and name
            // another one.
            QVariant padrao = QStringLiteral("SD");
            TF_Devolucao_Nota_Entrada* lista = lista_;
            if (lista && lista->Q_ParametrosMateriais && lista->Q_ParametrosMateriais->Active()) {
                const QString p = lista->Q_ParametrosMateriais->FieldByName(QStringLiteral("DEVOLUCAO_FINANCEIRA_DEFAULT"))
                                      ->AsString();
                if (!p.isEmpty())
                    padrao = p;
            }
            // The option is cleared, the dependent query is reopened for SD, and only then is the
            // default written, so the final value is set after the reopen.
            ReabreDevolucaoFinanceira(QStringLiteral("SD"));
            cabecalho->FieldByName(QStringLiteral("DEVOLUCAO_FINANCEIRA_DEFAULT"))->SetValue(padrao);
            // With no linked invoice left, the outgoing invoice's tax lines are removed directly,
            // and Q_Tributacao is reopened below so the grid does not go on showing them.
            Executa(QStringLiteral("BEGIN DELETE FROM NORIX_FIS.TRIBUTACAO_SAIDA WHERE SEQUENCIAL_NOTA_SAIDA = "
                                   ":SEQUENCIAL_NOTA_SAIDA; END;"),
                    {{"SEQUENCIAL_NOTA_SAIDA", cabecalho->FieldByName(QStringLiteral("SEQUENCIAL_NOTA_SAIDA"))->Value()}});
            Q_Tributacao->Close();
            Q_Tributacao->ParamByName(QStringLiteral("SEQUENCIAL_NOTA_SAIDA"))
                ->SetValue(cabecalho->FieldByName(QStringLiteral("SEQUENCIAL_NOTA_SAIDA"))->Value());
            Q_Tributacao->Open();
        }
        // Runs whether or not other links remain, and before the commit, so a failure here also
        // stops the removal of the link.
        Executa(QStringLiteral("BEGIN NORIX_MAT.PKG_ENTRADA_NOTA_DEVOLUCAO.EXCLUIR_PEDIDO_DEVOLUCAO(:ID_NOTA_DEVOLUCAO); END;"),
                {{"ID_NOTA_DEVOLUCAO", IdDevolucao()}});
        transacao.Commit();
    } catch (...) {
        // Drops the changes still pending in the dataset before the error goes on to the caller.
        Q_Entrada->CancelUpdates();
        throw;
    }
    ReabrePorDevolucaoAtual(Q_Entrada);
}

// Has the server generate or refresh the outgoing invoice and copies its numbers and totals into
// the header. The material tab and the cattle tab use different procedures. Callers must expect
// side effects: Q_Entrada is reopened, a pending item is posted, and a header being edited is
// saved and put back in edit.
void TF_Devolucao_Nota_Entrada_Detalhe::Gerar_Devolucao()
{
    db::TDataSet* cabecalho = Cabecalho();
    const QVariant id = IdDevolucao();
    const QVariant empresa = cabecalho->FieldByName(QStringLiteral("CODIGO_EMPRESA"))->Value();
    ReabrePorDevolucaoAtual(Q_Entrada);
    // Reads one column of the stored return. An empty optional means that the return has no row,
    // which is different from a row whose column is null. The column name is pasted into the text,
    // so it must be a fixed name from the code.
    const auto leDevolucao = [&](const char* campo) {
        auto q = Consulta(QStringLiteral("SELECT %1 FROM NORIX_MAT.NOTA_DEVOLUCAO WHERE ID_NOTA_DEVOLUCAO = :ID")
                              .arg(QLatin1String(campo)), {{"ID", id}});
        return q->IsEmpty() ? std::optional<QVariant>() : std::optional<QVariant>(q->Fields(0)->Value());
    };
    if (TabSheet3->TabVisible()) {
        // An item still being edited is posted first, because the server works from the stored
        // rows.
        if (Q_Item->State() == db::dsEdit || Q_Item->State() == db::dsInsert)
            Q_Item->Post();
        // gerou_erro records how the last material generation ended. While it is true,
        // Gerar_Tributacao generates again and the save steps of b_add_notaClick, B_GravaClick and
        // B_Adiciona_TribClick are skipped.
        gerou_erro = false;
        try {
            // A closed item query counts as having no items. The short form of the procedure is
            // used then; with items, the longer form also receives the IPI totals.
            const bool semItens = !Q_Item->Active() || Q_Item->IsEmpty();
            if (semItens) {
                Executa(QStringLiteral("BEGIN NORIX_MAT.PKG_NOTA_DEVOLUCAO.GERAR_DEVOLUCAO(:id_nota_devolucao, "
                                       ":codigo_empresa); END;"),
                        {{"id_nota_devolucao", id}, {"codigo_empresa", empresa}});
            } else {
                // Adds up one column over the items of the whole return, across its linked
                // invoices. A sum over no rows is null in SQL and becomes 0 through Numero.
                const auto soma = [&](const char* campo) {
                    return Numero(Consulta(QStringLiteral(
                        "SELECT SUM(I.%1) FROM NORIX_MAT.ITEM_NOTA_DEVOLUCAO I, NORIX_MAT.ENTRADA_NOTA_DEVOLUCAO E "
                        "WHERE E.ID_NOTA_DEVOLUCAO = :ID AND I.ID_ENTRADA_NOTA_DEVOLUCAO = E.ID_ENTRADA_NOTA_DEVOLUCAO")
                                               .arg(QLatin1String(campo)), {{"ID", id}})->Fields(0)->Value());
                };
                Executa(QStringLiteral("BEGIN NORIX_MAT.PKG_NOTA_DEVOLUCAO.GERAR_DEVOLUCAO(:id_nota_devolucao, "
                                       ":codigo_empresa, :sequencial_nota_saida, :valor_ipi, :VALOR_IPI_DEVOLVIDO); END;"),
                        {{"id_nota_devolucao", id}, {"codigo_empresa", empresa}, {"sequencial_nota_saida", 0},
                         {"valor_ipi", soma("VALOR_IPI")}, {"VALOR_IPI_DEVOLVIDO", soma("VALOR_IPI_DEVOLVIDO")}});
            }
            // The numbers are read back from the table because the procedure call has no output
            // parameter to return them.
            const auto sequencial = leDevolucao("SEQUENCIAL_NOTA_SAIDA");
            if (!sequencial) {
                ui::Application->MessageBox(QStringLiteral("Nota Devolução não encontrada!"), QStringLiteral("Erro"),
                               ui::MB_OK | ui::MB_ICONERROR);
                core::Abort();
            }
            AtribuiCabecalhoValor("SEQUENCIAL_NOTA_SAIDA", *sequencial);
            AtribuiCabecalhoValor("NUMERO_NOTA_SAIDA", *leDevolucao("NUMERO_NOTA_SAIDA"));
        } catch (const std::exception& e) {
            // The flag is set before the error is passed on, so the next call to Gerar_Tributacao
            // tries the generation again.
            gerou_erro = true;
            throw core::Exception(QString::fromUtf8(e.what()));
        }
        auto nota = Consulta(QStringLiteral(
            "SELECT N.VALOR_TOTAL, N.TOTAL_PRODUTOS, N.DESPESAS_ACESSORIAS, N.DESCONTO_VALOR, N.CODIGO_EMPRESA, "
            "D.DESP_ACESSORIAS_NOTA_ENTRADA, D.DESCONTOS_NOTA_ENTRADA, D.VALOR_ICMS_ST "
            "FROM NORIX_MAT.NOTA_DEVOLUCAO D, NORIX_MAT.NOTA_SAIDA N "
            "WHERE D.ID_NOTA_DEVOLUCAO = :ID AND N.SEQUENCIAL_NOTA_SAIDA = D.SEQUENCIAL_NOTA_SAIDA"), {{"ID", id}});
        // When the join finds no outgoing invoice the header keeps the totals it has.
        if (!nota->IsEmpty()) {
            const auto v = [&](const char* c) { return nota->FieldByName(QLatin1String(c))->Value(); };
            AtribuiCabecalhoValor("VALOR_TOTAL_NOTA_SAIDA", v("VALOR_TOTAL"));
            AtribuiCabecalhoValor("TOTAL_PRODUTOS", v("TOTAL_PRODUTOS"));
            // A read-only field keeps its value, and the matching incoming-invoice field is
            // skipped with it, so that the two stay a pair. The discounts below follow the same
            // rule.
            if (!cabecalho->FieldByName(QStringLiteral("DESPESAS_ACESSORIAS"))->ReadOnly) {
                AtribuiCabecalhoValor("DESPESAS_ACESSORIAS", v("DESPESAS_ACESSORIAS"));
                AtribuiCabecalhoValor("DESP_ACESSORIAS_NOTA_ENTRADA", v("DESP_ACESSORIAS_NOTA_ENTRADA"));
            }
            if (!cabecalho->FieldByName(QStringLiteral("DESCONTOS"))->ReadOnly) {
                AtribuiCabecalhoValor("DESCONTOS", v("DESCONTO_VALOR"));
                AtribuiCabecalhoValor("DESCONTOS_NOTA_ENTRADA", v("DESCONTOS_NOTA_ENTRADA"));
            }
            AtribuiCabecalhoValor("VALOR_ICMS_ST", v("VALOR_ICMS_ST"));
            AtribuiCabecalhoValor("CODIGO_EMPRESA", v("CODIGO_EMPRESA"));
        }
        // Old and new start out equal after a generation, so only a later change makes them
        // differ.
        despesas_acessorias_New = despesas_acessorias_Old = ValorCabecalho("DESPESAS_ACESSORIAS");
        descontos_new = descontos_old = ValorCabecalho("DESCONTOS");
        Executa(QStringLiteral("BEGIN NORIX_MAT.PKG_ENTRADA_NOTA_DEVOLUCAO.GERA_PEDIDO_DEVOLUCAO(:ID_NOTA_DEVOLUCAO); END;"),
                {{"ID_NOTA_DEVOLUCAO", id}});
    } else {
        // The cattle path is shorter: the pending row is posted, the procedure runs, and just the
        // number, the total and the company come back. It does not touch gerou_erro and creates no
        // return order.
        if (Q_Item_Gado->State() == db::dsEdit || Q_Item_Gado->State() == db::dsInsert)
            Q_Item_Gado->Post();
        Executa(QStringLiteral("BEGIN NORIX_MAT.PKG_NOTA_DEVOLUCAO.GERAR_DEVOLUCAO_GADO(:id_nota_devolucao, "
                               ":codigo_empresa); END;"),
                {{"id_nota_devolucao", id}, {"codigo_empresa", empresa}});
        const auto sequencial = leDevolucao("SEQUENCIAL_NOTA_SAIDA");
        // Must stop here when the return has no row, because the optional is dereferenced right
        // below.
        if (!sequencial) {
            ui::Application->MessageBox(QStringLiteral("Nota Devolução não encontrada!"), QStringLiteral("Erro"),
                           ui::MB_OK | ui::MB_ICONERROR);
            core::Abort();
        }
        AtribuiCabecalhoValor("SEQUENCIAL_NOTA_SAIDA", *sequencial);
        const auto nota = [&](const char* c) {
            return U_NORIX::BuscaValorCampo(QStringLiteral("NORIX_MAT.Nota_Saida"), QLatin1String(c),
                                            QStringLiteral("sequencial_nota_saida"), QString(), *sequencial);
        };
        AtribuiCabecalhoValor("VALOR_TOTAL_NOTA_SAIDA", nota("valor_total"));
        AtribuiCabecalhoValor("CODIGO_EMPRESA", nota("codigo_empresa"));
    }
    // Stores the values just copied and leaves the header in edit, the state the callers go on
    // writing in.
    if (EmEdicao()) {
        Grava();
        cabecalho->Edit();
    }
}

// Returns true on each normal exit, so the result says nothing about the check. The call has no
// output parameter, so a refusal by the server can only arrive as an exception from Executa. A
// return that has no outgoing invoice number yet is not checked.
bool TF_Devolucao_Nota_Entrada_Detalhe::ValidaNotaDevolucao()
{
    const double sequencial = ValorCabecalho("SEQUENCIAL_NOTA_SAIDA");
    if (sequencial > 0)
        Executa(QStringLiteral("BEGIN NORIX_MAT.PKG_NOTA_DEVOLUCAO.VALIDAR_NOTA_DEVOLUCAO(:SEQUENCIAL_NOTA); END;"),
                {{"SEQUENCIAL_NOTA", sequencial}});
    return true;
}

// Refreshes the tax lines, first generating the outgoing invoice when utiliza_nfe is 1, when there
// is no invoice number yet, or when the last generation failed. In the remaining case the existing
// invoice is used as it is.
void TF_Devolucao_Nota_Entrada_Detalhe::Gerar_Tributacao()
{
    if (utiliza_nfe == 1 || ValorCabecalho("SEQUENCIAL_NOTA_SAIDA") == 0 || gerou_erro)
        Gerar_Devolucao();
    // The invoice number is read again here, not kept from the test above, because Gerar_Devolucao
    // may have just filled it in.
    AtualizaTributacao(true, Numero(IdDevolucao()), ValorCabecalho("SEQUENCIAL_NOTA_SAIDA"));
    atualizaLabelTotal();
}

// Overwrites the header's freight with the sum from the returned items, whereas b_add_notaClick
// proposes the incoming items' freight and only when the header has none. The result is saved at
// once and the header stays in edit.
void TF_Devolucao_Nota_Entrada_Detalhe::AtualizaValorFrete()
{
    auto q = Consulta(QStringLiteral("SELECT NVL(SUM(I.VALOR_FRETE), 0) FROM NORIX_MAT.ITEM_NOTA_DEVOLUCAO I, "
                                     "NORIX_MAT.ENTRADA_NOTA_DEVOLUCAO E WHERE E.ID_NOTA_DEVOLUCAO = :ID "
                                     "AND I.ID_ENTRADA_NOTA_DEVOLUCAO = E.ID_ENTRADA_NOTA_DEVOLUCAO"),
                      {{"ID", IdDevolucao()}});
    AtribuiCabecalho("VALOR_FRETE", Numero(q->Fields(0)->Value()));
    Grava();
    Cabecalho()->Edit();
}

// Recomputes net weight, gross weight and volume count from the stored items, so it must run after
// the post. For materials, 10 units at 1.5 net and 1.8 gross give 15 and 18, and a material
// without a weight counts as 0. The volume is the quantity as typed, not the one used for the
// weights. Cattle lines give one weight for both net and gross.
void TF_Devolucao_Nota_Entrada_Detalhe::Calcula_Valores()
{
    // Cattle figures are used only when the cattle tab is the one visible; if both tabs show, the
    // material query wins.
    const bool gado = TabSheet4->TabVisible() && !TabSheet3->TabVisible();
    auto q = Consulta(gado ? QStringLiteral(
                                 "SELECT NVL(SUM(I.PESO), 0), NVL(SUM(I.PESO), 0), NVL(SUM(I.QUANTIDADE), 0) FROM ("
                                 "SELECT G.QUANTIDADE, NVL((SELECT MAX(P.PESO) FROM NORIX_PEC.ITEM_DESCRICAO_NOTA P "
                                 " WHERE P.SEQUENCIAL_NOTA_ENTRADA = E.SEQUENCIAL_NOTA_ENTRADA "
                                 "   AND P.CODIGO_UNIDADE_MEDIDA = G.CODIGO_UNIDADE_MEDIDA), 0) PESO "
                                 "FROM NORIX_PEC.ITEM_NOTA_DEVOLUCAO G, NORIX_MAT.ENTRADA_NOTA_DEVOLUCAO E "
                                 "WHERE E.ID_NOTA_DEVOLUCAO = :ID AND G.ID_ENTRADA_NOTA_DEVOLUCAO = E.ID_ENTRADA_NOTA_DEVOLUCAO) I")
                           : QStringLiteral(
                                 "SELECT NVL(SUM(I.QUANTIDADE * NVL(M.PESO_LIQUIDO, 0)), 0), "
                                 "NVL(SUM(I.QUANTIDADE * NVL(M.PESO_BRUTO, 0)), 0), NVL(SUM(I.QUANTIDADE_DIGITADA), 0) "
                                 "FROM NORIX_MAT.ITEM_NOTA_DEVOLUCAO I, NORIX_MAT.ENTRADA_NOTA_DEVOLUCAO E, NORIX_MAT.MATERIAL M "
                                 "WHERE E.ID_NOTA_DEVOLUCAO = :ID AND I.ID_ENTRADA_NOTA_DEVOLUCAO = E.ID_ENTRADA_NOTA_DEVOLUCAO "
                                 "AND M.CODIGO_MATERIAL = I.CODIGO_MATERIAL"),
                      {{"ID", IdDevolucao()}});
    AtribuiCabecalho("PESO_LIQUIDO", Numero(q->Fields(0)->Value()));
    AtribuiCabecalho("PESO_BRUTO", Numero(q->Fields(1)->Value()));
    AtribuiCabecalho("QUANTIDADE_VOLUME", Numero(q->Fields(2)->Value()));
}

// Checks an item before it is stored. Refusals come in two kinds: some call item.Cancel() and the
// edit is lost, others just abort and leave the row in edit with the focus on the field to
// correct. Keep that difference in mind when adding a check.
void TF_Devolucao_Nota_Entrada_Detalhe::Q_ItemBeforePost(db::TDataSet& item)
{
    const auto campo = [&](const char* nome) { return item.FieldByName(QLatin1String(nome)); };
    const auto valor = [&](const char* nome) { return Numero(campo(nome)->Value()); };
    // Set only while B_ModificaItemClick has its window open, so a post made at another time finds
    // it null; each use below allows for that.
    auto* janela = F_Devolucao_Nota_Entrada_Detalhe_Item;
    const auto foco = [](ui::TWinControl* c) {
        if (c && c->CanFocus())
            c->SetFocus();
    };
    if (!validaDescontoItemSuprimentos(valor("VALOR_DESCONTO"), valor("VALOR_TOTAL")))
        core::Abort();

    if (!campo("CODIGO_NATUREZA_OPERACAO")->IsNull()) {
        // NaturezaRecusada compares states read from Q_UF, so that query has to be reopened for
        // the current supplier first.
        AbreUF();
        const QString recusa = NaturezaRecusada(campo("CODIGO_NATUREZA_OPERACAO")->Value());
        if (!recusa.isEmpty()) {
            foco(janela ? janela->DBEdtCfop : nullptr);
            Erro(recusa);
        }
    }

    // Moves Q_Entrada to the item's own link, so that the invoice key passed to QuantidadeMaxima
    // belongs to this item and not to the row last selected.
    Q_Entrada->Locate(QStringLiteral("ID_ENTRADA_NOTA_DEVOLUCAO"), campo("ID_ENTRADA_NOTA_DEVOLUCAO")->Value());
    const double maxima = QuantidadeMaxima(campo("CODIGO_MATERIAL")->Value(), campo("CODIGO_UNIDADE_DIGITADA")->Value(),
                                           Q_Entrada->FieldByName(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA"))->Value(),
                                           campo("ID_ENTRADA_NOTA_DEVOLUCAO")->Value());
    // Exactly the maximum is accepted. The limit and the typed quantity are both in the typed
    // unit, so they compare directly.
    if (valor("QUANTIDADE_DIGITADA") > maxima) {
        item.Cancel();
        Erro(QStringLiteral("Quantidade máxima para devolução é de :") + core::FloatToStr(maxima) + QStringLiteral(" - ")
             + campo("CODIGO_UNIDADE_DIGITADA")->AsString() + QStringLiteral("!"));
    }

    if (!campo("SITUACAO_TRIBUTARIA_ICMS")->IsNull()) {
        // One query serves two purposes: no row means the code does not exist, and the row's two
        // columns feed the reduction check and the taxation kind.
        auto st = Consulta(QStringLiteral("SELECT NVL(CODIGO_TIPO_REDUCAO, 0), CODIGO_TIPO_TRIBUTACAO "
                                          "FROM NORIX_FIS.SITUACAO_TRIBUTARIA WHERE CODIGO_SITUACAO_TRIBUTARIA = :CST"),
                           {{"CST", campo("SITUACAO_TRIBUTARIA_ICMS")->Value()}});
        if (st->IsEmpty()) {
            item.Cancel();
            Erro(QStringLiteral("Código Situação Tributária ICMS inválido!"));
        }
        // A code with a reduction type needs a reduction other than 0; a blank reduction reads as
        // 0 and is refused as well.
        if (Numero(st->Fields(0)->Value()) > 0 && valor("REDUCAO_BASE_ICMS") == 0) {
            foco(janela ? janela->DBEdit16 : nullptr);
            Erro(QStringLiteral("Atenção! Para CST de ICMS que utilize Redução da Base de Cálculo, é necessário informar "
                                "a Aliquota de Redução."));
        }
        // The taxation kind is copied from the table so that it follows the chosen code; the step
        // is skipped when the query lacks the column.
        if (db::TField* f = item.FindField(QStringLiteral("CODIGO_TIPO_TRIBUTACAO_ICMS")))
            f->SetValue(st->Fields(1)->Value());
    }
    const double diferido = valor("ICMS_DIFERIDO");
    // Both ends are allowed: 0 and 100 pass, 100.5 and -1 are refused, and a blank field reads as
    // 0 and passes.
    if (diferido > 100 || diferido < 0) {
        ui::Application->MessageBox(diferido > 100
                           ? QStringLiteral("Atenção! Porcentagem de ICMS Diferido não pode ser maior 100%. Por favor verifique!")
                           : QStringLiteral("Atenção! Porcentagem de ICMS Diferido não pode ser Menor que 0(zero)%. "
                                            "Por favor verifique!"),
                       QStringLiteral("Atenção"), ui::MB_OK | ui::MB_ICONERROR);
        core::Abort();
    }
    if (!campo("SITUACAO_TRIBUTARIA_IPI")->IsNull()
        && Consulta(QStringLiteral("SELECT COUNT(*) FROM NORIX_FIS.SITUACAO_TRIBUTARIA_IPI WHERE CODIGO_SITUACAO_IPI = :CST"),
                    {{"CST", campo("SITUACAO_TRIBUTARIA_IPI")->Value()}})->Fields(0)->AsInteger() == 0) {
        item.Cancel();
        Erro(QStringLiteral("Código Situação Tributária IPI inválido!"));
    }
    if (janela) {
        janela->ValidaUnidadeMedida();
        // When the assets tab is in use and has rows, the number of related assets must equal the
        // typed quantity. Typing 3 with 2 assets related is refused, and so is the reverse.
        if (janela->TabPatrimonio->TabVisible() && janela->Q_Bem->Active() && !janela->Q_Bem->IsEmpty()) {
            const double bens = Numero(janela->Q_Bem->FieldByName(QStringLiteral("QUANTIDADE_BENS"))->Value());
            if (bens != valor("QUANTIDADE_DIGITADA"))
                Erro(QStringLiteral("A Quantidade Devolvida (") + core::FloatToStr(valor("QUANTIDADE_DIGITADA"))
                     + QStringLiteral(") não confere com a Quantidade de Bens relacionada ao Item (") + core::FloatToStr(bens)
                     + QStringLiteral(")! Por favor, verifique! "));
        }
    }
}

// Gives the most that can be returned of one material through one link, in the given unit:
// received minus returned through other links, divided by the conversion factor. With 100
// received, 40 returned elsewhere and a factor of 12, the result is 60 / 12 = 5. The link's own
// quantity is left out because it is the one being replaced. A missing factor counts as 1, and
// outgoing invoices in situation C or R do not count.
double TF_Devolucao_Nota_Entrada_Detalhe::QuantidadeMaxima(const QVariant& material, const QVariant& unidade,
                                                           const QVariant& notaEntrada, const QVariant& vinculo)
{
    auto q = Consulta(QStringLiteral(R"(SELECT /*PRG# 1612*/ (IE.QUANTIDADE - NVL((
         SELECT SUM(I.QUANTIDADE)
           FROM NORIX_MAT.ITEM_NOTA_DEVOLUCAO I
           JOIN NORIX_MAT.ENTRADA_NOTA_DEVOLUCAO E ON E.ID_ENTRADA_NOTA_DEVOLUCAO = I.ID_ENTRADA_NOTA_DEVOLUCAO
           JOIN NORIX_MAT.NOTA_DEVOLUCAO D ON D.ID_NOTA_DEVOLUCAO = E.ID_NOTA_DEVOLUCAO
           JOIN NORIX_MAT.NOTA_SAIDA N ON N.SEQUENCIAL_NOTA_SAIDA = D.SEQUENCIAL_NOTA_SAIDA
          WHERE E.SEQUENCIAL_NOTA_ENTRADA = IE.SEQUENCIAL_NOTA_ENTRADA
            AND E.ID_ENTRADA_NOTA_DEVOLUCAO <> :id_entrada_nota_devolucao
            AND I.CODIGO_MATERIAL = IE.CODIGO_MATERIAL
            AND NVL(N.SITUACAO, ' ') NOT IN ('C', 'R')), 0))
       / NVL(NORIX_MAT.F_FATOR_CONVERSAO_COMPRA(IE.CODIGO_MATERIAL, :codigo_unidade_medida), 1) QUANTIDADE
  FROM NORIX_MAT.ITEM_ENTRADA IE
 WHERE IE.SEQUENCIAL_NOTA_ENTRADA = :sequencial_nota_entrada
   AND IE.CODIGO_MATERIAL = :codigo_material)"),
                      {{"id_entrada_nota_devolucao", vinculo}, {"codigo_unidade_medida", unidade},
                       {"sequencial_nota_entrada", notaEntrada}, {"codigo_material", material}});
    // A material that is not on the invoice gives 0, so a positive quantity is then refused.
    return q->IsEmpty() ? 0.0 : Numero(q->Fields(0)->Value());
}

// Brings the header in line with the stored item: freight first, then the returned totals and
// weights, then the taxes. ICMS is recalculated only when QuantidadeValorUnitarioAlterado is 1;
// B_ModificaItemClick sets that flag to 0 before each edit.
void TF_Devolucao_Nota_Entrada_Detalhe::Q_ItemAfterPost()
{
    AtualizaValorFrete();
    ReabrePorDevolucaoAtual(Q_TotalDevolvidoMaterial);
    Calcula_Valores();
    Gerar_Tributacao();
    if (QuantidadeValorUnitarioAlterado == 1)
        RecalculaIcms(true);
}

// Opens a fresh item window for each edit and publishes it in the global pointer, which is how
// Q_ItemBeforePost reaches its controls while the edit is being posted.
void TF_Devolucao_Nota_Entrada_Detalhe::B_ModificaItemClick(core::TObject*)
{
    if (!B_ModificaItem->Enabled() || !Q_Item->Active() || Q_Item->IsEmpty())
        return;
    QuantidadeValorUnitarioAlterado = 0;
    core::Owned<TF_Devolucao_Nota_Entrada_Detalhe_Item> janela(core::Create<TF_Devolucao_Nota_Entrada_Detalhe_Item>(this, this));
    F_Devolucao_Nota_Entrada_Detalhe_Item = janela.get();
    janela->Gera_Estorno_Debito_Indevido_Devolucao =
        Numero(Cabecalho()->FieldByName(QStringLiteral("GERA_ESTORNO_DEB_IND_DEVOLUCAO"))->Value());
    // Cleanup shared by the normal and the failing path. The pointer is cleared before the window
    // is destroyed at the end of the scope, so no later post can reach a dead window, and an edit
    // left open is cancelled.
    const auto solta = [&] {
        F_Devolucao_Nota_Entrada_Detalhe_Item = nullptr;
        if (Q_Item->State() == db::dsEdit)
            Q_Item->Cancel();
    };
    try {
        janela->AlteraRegistro(Q_Item);
    } catch (...) {
        solta();
        atualizaLabelTotal();
        throw;
    }
    solta();
    atualizaLabelTotal();
}

// Deletes the selected items and brings the totals back in line. Answering no does not end the
// handler: removido stays 0 and the queries and buttons are still refreshed. Confirming with
// nothing selected does end it.
void TF_Devolucao_Nota_Entrada_Detalhe::b_exclui_itemClick(core::TObject*)
{
    if (!b_exclui_item->Enabled() || !Q_Item->Active() || Q_Item->Eof())
        return;
    db::TDataSet* cabecalho = Cabecalho();
    double removido = 0;
    bool excluiu = false;
    if (ui::MessageDlg(QStringLiteral("Deseja excluir registro?"), ui::mtConfirmation, ui::mbYesNo) == ui::mrYes) {
        ui::TBookmarkList& selecionados = DBGridItem->SelectedRows();
        if (selecionados.Count() == 0) {
            ui::MessageDlg(QStringLiteral("É necessário selecionar os registros que serão excluídos !"),
                           ui::mtInformation, {ui::mbOK});
            return;
        }
        // Every selected item goes with its lots, or none does: a failure is shown, not skipped.
        db::Transaction transacao(*Q_Item->Database());
        for (int i = 0; i < selecionados.Count(); ++i) {
            // The rows are deleted by separate statements while Q_Item stays open and unchanged,
            // so the bookmarks remain usable until the reopen after the loop.
            Q_Item->GotoBookmark(selecionados[i]);
            const QVariant id = Q_Item->FieldByName(QStringLiteral("ID_ITEM_NOTA_DEVOLUCAO"))->Value();
            Executa(QStringLiteral("DELETE FROM NORIX_MAT.Item_Nota_Devolucao_Lote WHERE ID_ITEM_NOTA_DEVOLUCAO = :ID"),
                    {{"ID", id}});
            Executa(QStringLiteral("DELETE FROM NORIX_MAT.Item_Nota_Devolucao WHERE ID_ITEM_NOTA_DEVOLUCAO = :ID"),
                    {{"ID", id}});
            // Each item is rounded to cents before it is added: 3 x 2.50 and 2 x 10.25 give 7.50 +
            // 20.50 = 28.00 to take off the product total. The values come from the row in Q_Item,
            // which is still loaded after its record is gone.
            removido += Redonda(2, Numero(Q_Item->FieldByName(QStringLiteral("QUANTIDADE_DIGITADA"))->Value())
                                       * Numero(Q_Item->FieldByName(QStringLiteral("VALOR_UNITARIO"))->Value()));
        }
        transacao.Commit();
        // Set only after the commit, so ICMS is not recalculated for a deletion that did not
        // happen.
        excluiu = true;
    }
    ReabrePorDevolucaoAtual(Q_Item);
    AtribuiCabecalho("TOTAL_PRODUTOS", ValorCabecalho("TOTAL_PRODUTOS") - removido);
    if (excluiu)
        RecalculaIcms(true);
    // Editing and deleting items need at least one item and also follow the state of the button
    // that removes invoices.
    const bool comItens = !Q_Item->IsEmpty() && b_exclui_nota->Enabled();
    B_ModificaItem->SetEnabled(comItens);
    b_exclui_item->SetEnabled(comItens);
    ReabrePorDevolucaoAtual(Q_TotalDevolvidoMaterial);
    // Opened a second time because the ICMS recalculation came after the first reopen.
    ReabrePorDevolucaoAtual(Q_Item);
    if (!Q_Item->IsEmpty() && utiliza_nfe == 1)
        Gerar_Tributacao();
    // The freight comes from a total carried on the item row, so it can be read only while an item
    // is left.
    if (!Q_Item->IsEmpty())
        AtribuiCabecalho("VALOR_FRETE", Numero(Q_Item->FieldByName(QStringLiteral("TOTAL_FRETE_PRODUTO"))->Value()));
    atualizaLabelTotal();
    (void)cabecalho;
}

// Deletes the selected cattle items in one transaction. It is simpler than the material version:
// there are no lots to delete and the product total is not adjusted here. The queries are
// refreshed whatever the answer was.
void TF_Devolucao_Nota_Entrada_Detalhe::SpeedButton1Click(core::TObject*)
{
    if (!SpeedButton1->Enabled() || !Q_Item_Gado->Active() || Q_Item_Gado->Eof())
        return;
    if (ui::MessageDlg(QStringLiteral("Deseja excluir registro?"), ui::mtConfirmation, ui::mbYesNo) == ui::mrYes) {
        ui::TBookmarkList& selecionados = DBGridItemGado->SelectedRows();
        if (selecionados.Count() == 0) {
            ui::MessageDlg(QStringLiteral("É necessário selecionar os registros que serão excluídos !"),
                           ui::mtInformation, {ui::mbOK});
        } else {
            db::Transaction transacao(*Q_Item_Gado->Database());
            for (int i = 0; i < selecionados.Count(); ++i) {
                Q_Item_Gado->GotoBookmark(selecionados[i]);
                Executa(QStringLiteral("DELETE FROM NORIX_PEC.ITEM_NOTA_DEVOLUCAO WHERE ID_ITEM_NOTA_DEVOLUCAO = :ID"),
                        {{"ID", Q_Item_Gado->FieldByName(QStringLiteral("ID_ITEM_NOTA_DEVOLUCAO"))->Value()}});
            }
            transacao.Commit();
        }
    }
    ReabrePorDevolucaoAtual(Q_Item_Gado);
    Q_Item_Gado->First();
    // Taxes are generated again only if cattle items remain and utiliza_nfe is 1.
    if (!Q_Item_Gado->IsEmpty() && utiliza_nfe == 1)
        Gerar_Tributacao();
    ReabrePorDevolucaoAtual(Q_TotalDevolvidoGado);
}

// Derives OPERACAO_ST_DIEF from the new operation code. It acts only if the code really differs
// from the stored one and OPERACAO_ST_DIEF still has its stored value, so a value already changed
// in this edit is not overwritten. A query without that column is ignored.
void TF_Devolucao_Nota_Entrada_Detalhe::Q_ItemCODIGO_NATUREZA_OPERACAOChange(db::TField& natureza)
{
    db::TField* operacao = Q_Item->FindField(QStringLiteral("OPERACAO_ST_DIEF"));
    const double nova = Numero(natureza.Value());
    if (!operacao || nova == Numero(natureza.OldValue()) || operacao->Value() != operacao->OldValue())
        return;
    operacao->SetValue(U_NORIX::OperacaoStDief(QStringLiteral("'DE'"), nova,
                                               Numero(Q_Item->FieldByName(QStringLiteral("VALOR_ICMS_ST"))->Value())));
}

// Sets the line total before the checks: 12 at 150.25 gives 1803.00, rounded to cents. Blank tax
// codes are accepted; a filled one must exist in its table.
void TF_Devolucao_Nota_Entrada_Detalhe::Q_Item_GadoBeforePost(db::TDataSet& item)
{
    const auto campo = [&](const char* nome) { return item.FieldByName(QLatin1String(nome)); };
    campo("VALOR_TOTAL")->SetAsFloat(
        Redonda(2, Numero(campo("QUANTIDADE")->Value()) * Numero(campo("VALOR_UNITARIO")->Value())));
    // A refused cattle line loses its edit, unlike several refusals in Q_ItemBeforePost; the focus
    // goes back to the grid before the message and the abort.
    const auto recusa = [&](const QString& texto) {
        item.Cancel();
        if (DBGridItemGado->CanFocus())
            DBGridItemGado->SetFocus();
        Erro(texto);
    };
    if (!campo("SITUACAO_TRIBUTARIA_ICMS")->IsNull()
        && Consulta(QStringLiteral("SELECT COUNT(*) FROM NORIX_FIS.SITUACAO_TRIBUTARIA WHERE CODIGO_SITUACAO_TRIBUTARIA = :CST"),
                    {{"CST", campo("SITUACAO_TRIBUTARIA_ICMS")->Value()}})->Fields(0)->AsInteger() == 0)
        recusa(QStringLiteral("Código Situação Tributária ICMS inválido!"));
    if (!campo("SITUACAO_TRIBUTARIA_IPI")->IsNull()
        && Consulta(QStringLiteral("SELECT COUNT(*) FROM NORIX_FIS.SITUACAO_TRIBUTARIA_IPI WHERE CODIGO_SITUACAO_IPI = :CST"),
                    {{"CST", campo("SITUACAO_TRIBUTARIA_IPI")->Value()}})->Fields(0)->AsInteger() == 0)
        recusa(QStringLiteral("Código Situação Tributária IPI inválido!"));
}

void TF_Devolucao_Nota_Entrada_Detalhe::Q_Item_GadoAfterPost()
{
    ReabrePorDevolucaoAtual(Q_TotalDevolvidoGado);
    Calcula_Valores();
    Gerar_Tributacao();
}

// Fills the pick lists of three columns of the cattle grid. A column that is not in the grid is
// passed over and its query is not run.
void TF_Devolucao_Nota_Entrada_Detalhe::PreencheListasGado()
{
    const auto lista = [&](const char* campoGrade, const QString& sql, Parametros parametros) {
        // Columns are matched by field name, not by position, so the list survives a change in
        // column order.
        for (int i = 0; i < DBGridItemGado->Columns()->Count(); ++i) {
            ui::TColumn* c = DBGridItemGado->Columns()->Items(i);
            if (c->FieldName() != QLatin1String(campoGrade))
                continue;
            core::TStringList* valores = c->PickList();
            valores->Clear();
            for (auto q = Consulta(sql, parametros); !q->Eof(); q->Next())
                valores->Add(q->Fields(0)->AsString());
        }
    };
    // The current row's code is left out of its own list. With no row the value is null, and NVL
    // turns it into -1: comparing with null would match no row in SQL and leave the list empty.
    const QVariant atual = Q_Item_Gado->Active() && !Q_Item_Gado->IsEmpty()
                               ? Q_Item_Gado->FieldByName(QStringLiteral("CODIGO_NATUREZA_OPERACAO"))->Value()
                               : QVariant();
    lista("CODIGO_NATUREZA_OPERACAO",
          QStringLiteral("SELECT CODIGO_NATUREZA_OPERACAO FROM NORIX_MAT.NATUREZA_OPERACAO "
                         "WHERE CODIGO_NATUREZA_OPERACAO <> NVL(:ATUAL, -1) ORDER BY CODIGO_NATUREZA_OPERACAO"),
          {{"ATUAL", atual}});
    lista("SITUACAO_TRIBUTARIA_ICMS",
          QStringLiteral("SELECT CODIGO_SITUACAO_TRIBUTARIA FROM NORIX_FIS.SITUACAO_TRIBUTARIA "
                         "ORDER BY CODIGO_SITUACAO_TRIBUTARIA"), {});
    lista("SITUACAO_TRIBUTARIA_IPI",
          QStringLiteral("SELECT CODIGO_SITUACAO_IPI FROM NORIX_FIS.SITUACAO_TRIBUTARIA_IPI ORDER BY CODIGO_SITUACAO_IPI"),
          {});
}

// F3 on the unit column opens the unit search, provided the grid can be edited and has a row.
void TF_Devolucao_Nota_Entrada_Detalhe::DBGridItemGadoKeyDown(core::TObject*, int& Key, ui::TShiftState)
{
    ui::TColumn* coluna = DBGridItemGado->SelectedField();
    if (Key != ui::VK_F3 || !coluna || coluna->FieldName() != QLatin1String("CODIGO_UNIDADE_MEDIDA")
        || DBGridItemGado->ReadOnly() || !Q_Item_Gado->Active() || Q_Item_Gado->IsEmpty())
        return;
    db::TQuery* q = F_PesquisaGlobal->Query;
    q->Close();
    q->SQL.Clear();
    q->SQL.Add(QStringLiteral("SELECT DESCRICAO \"Descrição\", CODIGO_UNIDADE_MEDIDA \"Código\" "
                              "FROM NORIX_MAT.UNIDADE_MEDIDA ORDER BY DESCRICAO"));
    // The second column, the unit code, is the value to return; the order of the columns in the
    // select depends on it.
    F_PesquisaGlobal->ResultField = 2;
    F_PesquisaGlobal->WordSearch = false;
    const QVariant unidade = F_PesquisaGlobal->Open();
    // The key is consumed even when the search is cancelled, so nothing else reacts to it.
    Key = 0;
    if (!unidade.isValid() || unidade.isNull())
        return;
    // The row must be in edit or insert before a field can be set; it stays there unposted, for
    // the user to finish.
    if (Q_Item_Gado->State() != db::dsEdit && Q_Item_Gado->State() != db::dsInsert)
        Q_Item_Gado->Edit();
    Q_Item_Gado->FieldByName(QStringLiteral("CODIGO_UNIDADE_MEDIDA"))->SetValue(unidade);
}

void TF_Devolucao_Nota_Entrada_Detalhe::B_LotesClick(core::TObject*)
{
    if (!B_Lotes->Enabled() || !B_Lotes->Visible())
        return;
    // The window is owned by this scope and released when the modal call ends, also by an
    // exception.
    core::Owned<TF_Devolucao_Nota_Entrada_Detalhe_Lote> lotes(core::Create<TF_Devolucao_Nota_Entrada_Detalhe_Lote>(this, this));
    lotes->ShowModal();
}

// Puts the header in edit if it is not in edit or insert, then sets the field. The value is passed
// as it is, so a null stays null instead of becoming 0.
void TF_Devolucao_Nota_Entrada_Detalhe::AtribuiCabecalhoValor(const char* campo, const QVariant& valor)
{
    db::TDataSet* c = Cabecalho();
    if (c->State() != db::dsEdit && c->State() != db::dsInsert)
        c->Edit();
    c->FieldByName(QLatin1String(campo))->SetValue(valor);
}

// Compares the return's item quantity with its lot quantity. It returns false only when no lot
// quantity was given, after warning the user. Whether the check applies is decided by the current
// item row alone; if that row does not use lots it returns true without touching divergencia, so a
// caller passing the pointer must initialize it.
bool TF_Devolucao_Nota_Entrada_Detalhe::VerificaLote(bool* divergencia)
{
    if (!Q_Item->Active() || Q_Item->IsEmpty()
        || Q_Item->FieldByName(QStringLiteral("UTILIZA_LOTE_VALIDADE"))->AsString() != QLatin1String("S"))
        return true;
    // Both sums cover the whole return, not the current item. The key is bound under two names,
    // one per subquery.
    auto q = Consulta(QStringLiteral(R"(SELECT /*PRG# 1612*/ (SELECT NVL(SUM(I.QUANTIDADE_DIGITADA), 0)
          FROM NORIX_MAT.ITEM_NOTA_DEVOLUCAO I, NORIX_MAT.ENTRADA_NOTA_DEVOLUCAO E
         WHERE E.ID_NOTA_DEVOLUCAO = :ID_NOTA_DEVOLUCAO
           AND I.ID_ENTRADA_NOTA_DEVOLUCAO = E.ID_ENTRADA_NOTA_DEVOLUCAO) QTDE_DEVOLUCAO,
       (SELECT NVL(SUM(NORIX_VEN.PKG_CONTA_CORRENTE_PRODUTO.QUANTIDADE_CONVERTIDA(LV.SEQUENCIAL_PRODUTO, L.QUANTIDADE)), 0)
          FROM NORIX_MAT.ITEM_NOTA_DEVOLUCAO_LOTE L, NORIX_MAT.LOTE_VALIDADE LV, NORIX_MAT.ITEM_NOTA_DEVOLUCAO I,
               NORIX_MAT.ENTRADA_NOTA_DEVOLUCAO E
         WHERE E.ID_NOTA_DEVOLUCAO = :ID_NOTA_DEVOLUCAO2
           AND I.ID_ENTRADA_NOTA_DEVOLUCAO = E.ID_ENTRADA_NOTA_DEVOLUCAO
           AND L.ID_ITEM_NOTA_DEVOLUCAO = I.ID_ITEM_NOTA_DEVOLUCAO
           AND LV.ID_LOTE_VALIDADE = L.ID_LOTE_VALIDADE) QTDE_LOTE
  FROM DUAL)"),
                      {{"ID_NOTA_DEVOLUCAO", IdDevolucao()}, {"ID_NOTA_DEVOLUCAO2", IdDevolucao()}});
    const double lote = Redonda(4, Numero(q->FieldByName(QStringLiteral("QTDE_LOTE"))->Value()));
    if (lote == 0) {
        ui::MessageDlg(QStringLiteral("Devolução sem Lote Validade Informado. O Estoque não será Atualizado !"),
                       ui::mtWarning, {ui::mbOK});
        return false;
    }
    // A mismatch is reported but does not change the result. Both sides are rounded to four
    // places: 10.00004 against 10 counts as equal, 9.5 against 10 as different.
    if (divergencia)
        *divergencia = lote != Redonda(4, Numero(q->FieldByName(QStringLiteral("QTDE_DEVOLUCAO"))->Value()));
    return true;
}

// Saves the return and closes the editor. Required fields, the billing setup and the lots are
// checked before the first save; the outgoing invoice is then generated if it has no situation
// yet, validated by the server, and the header is saved a last time.
void TF_Devolucao_Nota_Entrada_Detalhe::B_GravaClick(core::TObject*)
{
    db::TDataSet* cabecalho = Cabecalho();
    if (!EmEdicao())
        cabecalho->Edit();
    // Warns, puts the focus on the field when it can take it, and aborts, so the checks below can
    // follow one another without returns.
    const auto avisa = [](const QString& texto, ui::TWinControl* foco) {
        ui::MessageDlg(texto, ui::mtWarning, {ui::mbOK});
        if (foco && foco->CanFocus())
            foco->SetFocus();
        core::Abort();
    };
    if (ValorCabecalho("CODIGO_OBJETO_CUSTO") <= 0)
        avisa(QStringLiteral("Objeto Custo não Informado. favor verifique !"), DBEObjetoCusto);
    // Reopened for the header's company, since the parameters that decide the next check are kept
    // per company.
    Q_ParametroMateriais->Close();
    Q_ParametroMateriais->ParamByName(QStringLiteral("CODIGO_EMPRESA"))
        ->SetValue(cabecalho->FieldByName(QStringLiteral("CODIGO_EMPRESA"))->Value());
    Q_ParametroMateriais->Open();
    // The billing checks run only when the company's parameter is 1 and the option is TR. They
    // then ask for a billing type, for a bank account tied to it in this company, and for that
    // pair to be approved by BoletoHomologado.
    if (!Q_ParametroMateriais->IsEmpty()
        && Numero(Q_ParametroMateriais->FieldByName(QStringLiteral("DEVOLUCAO_ENTRADA_BOLETO"))->Value()) == 1
        && cabecalho->FieldByName(QStringLiteral("DEVOLUCAO_FINANCEIRA_DEFAULT"))->AsString() == QLatin1String("TR")) {
        const QVariant especie = cabecalho->FieldByName(QStringLiteral("ID_ESPECIE_COBRANCA"))->Value();
        if (Numero(especie) <= 0)
            avisa(QStringLiteral("Espécie de Cobrança não Informada. favor verifique !"), cmbEspecieCobranca);
        auto conta = Consulta(QStringLiteral(
            "SELECT CC.SEQUENCIAL_CONTA_CORRENTE, CC.NUMERO_CONTA || '-' || CC.DIGITO CONTA, E.DESCRICAO "
            "  FROM NORIX_FIN.ESPECIE_COBRANCA E, NORIX_FIN.CONTA_CORRENTE_ESPECIE CE, NORIX_FIN.CONTA_CORRENTE CC "
            " WHERE E.ID_ESPECIE_COBRANCA = :ID_ESPECIE_COBRANCA AND CE.ID_ESPECIE_COBRANCA = E.ID_ESPECIE_COBRANCA "
            "   AND CE.CODIGO_EMPRESA = :CODIGO_EMPRESA AND CC.SEQUENCIAL_CONTA_CORRENTE = CE.SEQUENCIAL_CONTA_CORRENTE"),
            {{"ID_ESPECIE_COBRANCA", especie}, {"CODIGO_EMPRESA", cabecalho->FieldByName(QStringLiteral("CODIGO_EMPRESA"))->Value()}});
        if (conta->IsEmpty())
            avisa(QStringLiteral("Atenção! Esta Espécie de Cobrança é do Tipo Cobrança (Boleto) e não possui Conta Corrente "
                                 "Bancária configurada, verifique nos parâmetros de cobrança"),
                  cmbEspecieCobranca);
        if (!U_NORIX::BoletoHomologado(conta->FieldByName(QStringLiteral("CONTA"))->AsString(), true, Numero(especie),
                                       Numero(conta->FieldByName(QStringLiteral("SEQUENCIAL_CONTA_CORRENTE"))->Value())))
            avisa(QStringLiteral("Atenção! Espécie de Cobrança ") + QString::number(qint64(Numero(especie)))
                      + QStringLiteral(" - ") + conta->FieldByName(QStringLiteral("DESCRICAO"))->AsString()
                      + QStringLiteral(" está configurada com Tipo Cobrança (Boleto) e não está homologada!"),
                  nullptr);
    }
    // VerificaLote has already shown its own warning, so no second message is needed before
    // stopping.
    if (!VerificaLote())
        core::Abort();
    if (EmEdicao() && !gerou_erro) {
        Grava();
        cabecalho->Edit();
    }
    // A cattle row still in edit is posted here when its operation code differs from the stored
    // one.
    if (Q_Item_Gado->State() == db::dsEdit) {
        db::TField* natureza = Q_Item_Gado->FieldByName(QStringLiteral("CODIGO_NATUREZA_OPERACAO"));
        if (natureza->Value() != natureza->OldValue())
            Q_Item_Gado->Post();
    }
    // A blank situation makes the generation run before the validation, which skips a return
    // without an outgoing invoice number.
    if (cabecalho->FieldByName(QStringLiteral("SITUACAO_NOTA_SAIDA"))->AsString().isEmpty())
        Gerar_Devolucao();
    ValidaNotaDevolucao();
    // Taken before the query is closed and reopened, because the reopen loses the current row. If
    // the key is not found afterwards, the cursor goes to the last row.
    const QVariant id = IdDevolucao();
    Grava();
    // The list finds the saved return by its key, wherever the new order puts it.
    if (auto* q = dynamic_cast<db::TQuery*>(cabecalho)) {
        q->Close();
        q->Open();
        if (!q->Locate(QStringLiteral("ID_NOTA_DEVOLUCAO"), id))
            q->Last();
    }
    Close();
}

// Generates the current return, then starts a new one. When the outgoing invoice's situation is I,
// the lot check is skipped and the new return is started right here; otherwise the lots must pass
// and the inherited handler takes over.
void TF_Devolucao_Nota_Entrada_Detalhe::B_NovoClick(core::TObject* Sender)
{
    Gerar_Devolucao();
    const QString situacao = U_NORIX::BuscaValorCampo(QStringLiteral("NORIX_MAT.Nota_Saida"), QStringLiteral("situacao"),
                                                      QStringLiteral("sequencial_nota_saida"), QString(),
                                                      Cabecalho()->FieldByName(QStringLiteral("SEQUENCIAL_NOTA_SAIDA"))->Value())
                                 .toString();
    if (situacao != QLatin1String("I")) {
        if (!VerificaLote())
            core::Abort();
        TF_DetailGrid2::B_NovoClick(Sender);
        return;
    }
    // The focus is released before the new record starts, and FormShow then prepares the window
    // again as on a first opening.
    SetActiveControl(nullptr);
    Novo();
    FormShow(Sender);
}

// Reopens Q_UF for the header's supplier and rural property. It has to run before
// NaturezaRecusada, which reads the supplier's state from this query and does not open it.
void TF_Devolucao_Nota_Entrada_Detalhe::AbreUF()
{
    db::TDataSet* c = Cabecalho();
    Q_UF->Close();
    Q_UF->ParamByName(QStringLiteral("CODIGO_FORNECEDOR"))->SetValue(c->FieldByName(QStringLiteral("CODIGO_FORNECEDOR"))->Value());
    Q_UF->ParamByName(QStringLiteral("ID_PROPRIEDADE_RURAL"))->SetValue(c->FieldByName(QStringLiteral("ID_PROPRIEDADE_RURAL"))->Value());
    Q_UF->Open();
}

// Returns the reason an operation code is refused, or an empty string when it fits. Same state
// needs type DE, a supplier in EX needs EI, another state needs FE: SP to SP with FE is refused,
// SP to RJ with FE passes, SP to EX with EI passes. If Q_UF is closed or empty the supplier's
// state is blank and counts as another state.
QString TF_Devolucao_Nota_Entrada_Detalhe::NaturezaRecusada(const QVariant& codigo, QString* nome)
{
    bool numero = false;
    // Text that is not a number never reaches the database: the optional stays empty and the code
    // is reported as nonexistent.
    const double valor = codigo.toString().trimmed().toDouble(&numero);
    std::optional<core::Owned<db::TQuery>> natureza;
    if (numero)
        natureza = Consulta(QStringLiteral("SELECT TIPO_NATUREZA, NOME FROM NORIX_MAT.NATUREZA_OPERACAO "
                                           "WHERE CODIGO_NATUREZA_OPERACAO = :CODIGO AND OPERACAO = 'S'"),
                            {{"CODIGO", valor}});
    if (!natureza || (*natureza)->IsEmpty())
        return QStringLiteral("Natureza de Operação inexistente !");
    const QString tipo = (*natureza)->Fields(0)->AsString();
    // The name is filled in as soon as the code is found, even if a state rule then refuses it, so
    // callers must look at the result first.
    if (nome)
        *nome = (*natureza)->Fields(1)->AsString();
    const QString ufEmpresa = Cabecalho()->FieldByName(QStringLiteral("UF_EMPRESA"))->AsString();
    const QString ufFornecedor = Q_UF->Active() && !Q_UF->IsEmpty()
                                     ? Q_UF->FieldByName(QStringLiteral("UF_FORNECEDOR"))->AsString() : QString();
    if (ufEmpresa == ufFornecedor && tipo != QLatin1String("DE"))
        return QStringLiteral("Não pode utilizar esta Natureza de Operação, pois não é de Dentro do Estado!");
    if (ufFornecedor == QLatin1String("EX") && tipo != QLatin1String("EI"))
        return QStringLiteral("Não pode utilizar esta Natureza de Operação, pois não é Exportação/Importação !");
    // The EX exclusion is needed because EX also differs from the company's state; without it a
    // valid EI code would be refused here.
    if (ufEmpresa != ufFornecedor && tipo != QLatin1String("FE") && ufFornecedor != QLatin1String("EX"))
        return QStringLiteral("Não pode utilizar esta Natureza de Operação, pois não é Fora do Estado!");
    return {};
}

// Checks a tax line and fills in its descriptive fields before it is stored. The operation code is
// read from the window's edit box, not from the row; when the box is blank its check is skipped
// and the name fields stay as they were.
void TF_Devolucao_Nota_Entrada_Detalhe::Q_TributacaoBeforePost(db::TDataSet& linha)
{
    auto* janela = F_Devolucao_Nota_Entrada_Detalhe_Tributacao;
    const auto foco = [](ui::TWinControl* c) {
        if (c && c->CanFocus())
            c->SetFocus();
    };
    if (janela && !janela->DBEdit1->Text().trimmed().isEmpty()) {
        AbreUF();
        QString nome;
        const QString recusa = NaturezaRecusada(janela->DBEdit1->Text().trimmed(), &nome);
        if (!recusa.isEmpty()) {
            foco(janela->DBEdit1);
            Erro(recusa);
        }
        linha.FieldByName(QStringLiteral("NOME_NATUREZA_OPERACAO"))->SetValue(nome);
        linha.FieldByName(QStringLiteral("CODIGO_NOME_NATUREZA_OPERACAO"))
            ->SetValue(janela->DBEdit1->Text().trimmed() + QStringLiteral(" - ") + nome);
    }
    // Descriptions stored with the line. Kind 4 has an empty one, and value() also gives an empty
    // string for a number not listed here.
    static const QHash<int, QString> descricoes = {{1, QStringLiteral("Tributado")}, {2, QStringLiteral("Isentas")},
                                                  {3, QStringLiteral("Outras")}, {4, QString()},
                                                  {5, QStringLiteral("Substituição Tributária")}};
    const int tipo = linha.FieldByName(QStringLiteral("CODIGO_TIPO_TRIBUTACAO"))->AsInteger();
    linha.FieldByName(QStringLiteral("DESCRICAO_TIPO_TRIBUTACAO"))->SetValue(descricoes.value(tipo));
    const QVariant imposto = linha.FieldByName(QStringLiteral("CODIGO_TIPO_IMPOSTO"))->Value();
    // The tax must be marked for outgoing use and tied to the country of the header's company; a
    // count of 0 refuses the line.
    if (Consulta(QStringLiteral("SELECT COUNT(*) FROM NORIX_FIS.EMPRESA E, NORIX_FIS.PAIS P, NORIX_FIS.PAIS_TIPO_IMPOSTO PT, "
                                "NORIX_FIS.TIPO_IMPOSTO T WHERE P.ID_PAIS = E.ID_PAIS AND PT.ID_PAIS = P.ID_PAIS "
                                "AND T.CODIGO_TIPO_IMPOSTO = PT.CODIGO_TIPO_IMPOSTO AND T.SAIDA = 1 "
                                "AND E.CODIGO_EMPRESA = :CODIGO_EMPRESA AND T.CODIGO_TIPO_IMPOSTO = :CODIGO_TIPO_IMPOSTO"),
                 {{"CODIGO_EMPRESA", Cabecalho()->FieldByName(QStringLiteral("CODIGO_EMPRESA"))->Value()},
                  {"CODIGO_TIPO_IMPOSTO", imposto}})->Fields(0)->AsInteger() == 0)
        Erro(QStringLiteral("Tipo imposto inválido !"));
    // With utiliza_nfe at 1, tax types 1, 2 and 11 cannot be stored by hand, because they are
    // meant to be generated from the system's settings. A blank type becomes 0 but has already
    // failed the query above.
    const int codigoImposto = int(Numero(imposto));
    if (utiliza_nfe == 1 && (codigoImposto == 1 || codigoImposto == 2 || codigoImposto == 11)) {
        foco(janela ? janela->DBEdit3 : nullptr);
        Erro(QStringLiteral("O imposto selecionado não pode ser incluído manualmente, ele deve ser parametrizado no "
                            "sistema para gerar automaticamente!"));
    }
}

// Starts a tax line with its own key from the sequence, the header's outgoing invoice, kind 1
// (described as Tributado above) and zero amounts. The invoice number is copied at this moment, so
// the header must already have it.
void TF_Devolucao_Nota_Entrada_Detalhe::Q_TributacaoNewRecord(db::TDataSet& linha)
{
    linha.FieldByName(QStringLiteral("SEQUENCIAL_TRIBUTACAO_SAIDA"))
        ->SetAsFloat(U_NORIX::ProximaSequencia(QStringLiteral("NORIX_FIS.sq_tributacao_saida")));
    linha.FieldByName(QStringLiteral("SEQUENCIAL_NOTA_SAIDA"))
        ->SetValue(Cabecalho()->FieldByName(QStringLiteral("SEQUENCIAL_NOTA_SAIDA"))->Value());
    linha.FieldByName(QStringLiteral("CODIGO_TIPO_TRIBUTACAO"))->SetAsFloat(1);
    for (const char* c : {"BASE_CALCULO", "ALIQUOTA", "IMPOSTO_DEBITADO"})
        linha.FieldByName(QLatin1String(c))->SetAsFloat(0);
}

// Saves the header before the new line is opened, since Q_TributacaoNewRecord takes the invoice
// number from it. After a failed generation the save is skipped but the window still opens if the
// button is enabled.
void TF_Devolucao_Nota_Entrada_Detalhe::B_Adiciona_TribClick(core::TObject*)
{
    if (EmEdicao() && !gerou_erro) {
        Grava();
        Cabecalho()->Edit();
    }
    if (B_Adiciona_Trib->Enabled())
        F_Devolucao_Nota_Entrada_Detalhe_Tributacao->NovoRegistro(Q_Tributacao);
}

// Uses the global tax window, which must already exist; the item window, by contrast, is created
// for each edit. A closed or empty query has no row to change, so the click is ignored.
void TF_Devolucao_Nota_Entrada_Detalhe::B_Modifica_TribClick(core::TObject*)
{
    if (B_Modifica_Trib->Enabled() && Q_Tributacao->Active() && !Q_Tributacao->IsEmpty())
        F_Devolucao_Nota_Entrada_Detalhe_Tributacao->AlteraRegistro(Q_Tributacao);
}

// Hands the deletion of the current line to the same window, under the same guards as an edit.
void TF_Devolucao_Nota_Entrada_Detalhe::B_Exclui_TribClick(core::TObject*)
{
    if (B_Exclui_Trib->Enabled() && Q_Tributacao->Active() && !Q_Tributacao->IsEmpty())
        F_Devolucao_Nota_Entrada_Detalhe_Tributacao->ExcluiRegistro(Q_Tributacao);
}
