// The payment modalities of the payable title detail: the page "Modalidade Pagamento" with its
// list and the title's portfolio value, the defaults of a new modality, the rules every modality
// passes before it is stored, and the buttons that open it in TF_Titulo_Pagar_Detalhe_Modalidade.
#include "payables/U_Titulo_Pagar_Detalhe.h"

#include <cmath>

#include "framework/Componentes.h"
#include "globals/RotinasDigitos.h"
#include "globals/U_NORIX.h"
#include "payables/U_Titulo_Pagar.h"
#include "payables/modality/U_Titulo_Pagar_Detalhe_Modalidade.h"
#include "core/Exceptions.h"
#include "core/FormatFloat.h"
#include "core/TCheckDocumento.h"
#include "platform/data/TUpdateSQL.h"

using namespace U_NORIX;

namespace {

// The record's columns, in the order its statements write them.
const char* const ColunasModalidade[] = {
    "ID_TITULO_PAGAR_MODALIDADE", "SEQUENCIAL_TITULO_PAGAR", "VALOR", "MODALIDADE_PAGAMENTO", "RAZAO_SOCIAL_FAVORECIDO",
    "TIPO_PESSOA_FAVORECIDO", "CNPJ_CPF_FAVORECIDO", "CODIGO_BANCO_FORNECEDOR", "CODIGO_AGENCIA_FORNECEDOR",
    "DIGITO_AGENCIA_FORNECEDOR", "CONTA_CORRENTE_FORNECEDOR", "DIGITO_CONTA_FORNECEDOR", "TIPO_DOCUMENTO", "CAMPO_LIVRE",
    "FINALIDADE_DOC", "TIPO_CONTA", "INSTRUCAO", "CARTEIRA", "VALOR_DOCUMENTO", "FATOR_VENCIMENTO", "CODIGO_BANCO",
    "CODIGO_EMPRESA_LOCAL", "DIGITO_CODIGO_BARRA", "NOSSO_NUMERO", "HORA_CONSULTA_SALDO", "CODIGO_BANCO_MODALIDADE",
    "CODIGO_COMPENSACAO", "ID_PARAMETRO_PAGAMENTO_INSS", "DESCRICAO_MODALIDADE", "TIPO_CONTRIBUINTE", "ID_CONTRIBUINTE",
    "NOME_CONTRIBUINTE", "CODIGO_RECEITA_TRIBUTO", "NUMERO_REFERENCIA_TRIBUTO", "CODIGO_DIVIDA_ATIVA", "INSCRICAO_ESTADUAL",
    "NUMERO_PARCELA_NOTIFICACAO", "EXERCICIO", "RENAVAM", "UNIDADE_FEDERATIVA", "CODIGO_MUNICIPIO", "PLACA",
    "VALOR_RECEITA_BRUTA_ACUMULADA", "PAGAMENTO_FGTS", "ID_FGTS", "NUMERO_LACRE_CONECT_SOCIAL", "DIGITO_LACRE_CONECT_SOCIAL",
    "CODIGO_FILIAL", "LINHA_DIGITAVEL_BOLETO", "VALOR_HONORARIO", "CODIGO_INDICE", "CODIGO_BARRA_BOLETO",
    "VALOR_OUTRAS_ENTIDADES", "ID_TIPO_CODBAR", "NOVO_RENAVAM", "CODIGO_RASTREAMENTO", "RECONHECIMENTO_DIVIDA",
    "CODIGO_MOTIVO_ALEGACAO", "MOEDA", "DATA_VENCIMENTO_BOLETO", "DATA_PAGAMENTO_BOLETO", "RAZAO_SOCIAL_PAGADOR",
    "TIPO_PESSOA_PAGADOR", "CNPJ_CPF_PAGADOR", "RAZAO_SOCIAL_SACADOR", "TIPO_PESSOA_SACADOR", "CNPJ_CPF_SACADOR",
    "TIPO_CHAVE", "CHAVE_PIX", "PIX_QRCODE", "INDICATIVO_FORMA_PAGAMENTO", "COMP_TIPO_SERVICO", "FINALIDADE_TED"};

// Columns the list shows from the supplier when the modality has none of its own.
const std::pair<const char*, const char*> ColunasDoFornecedor[] = {
    {"CODIGO_BANCO_FORNECEDOR", "NVL(M.CODIGO_BANCO_FORNECEDOR, NVL(F.CODIGO_BANCO, CCE.CODIGO_BANCO))"},
    {"CODIGO_AGENCIA_FORNECEDOR", "NVL(TO_CHAR(M.CODIGO_AGENCIA_FORNECEDOR), NVL(F.CODIGO_AGENCIA, CCE.AGENCIA))"},
    {"DIGITO_AGENCIA_FORNECEDOR", "NVL(M.DIGITO_AGENCIA_FORNECEDOR, NVL(F.DIGITO_AGENCIA, CCE.DIGITO_AGENCIA))"},
    {"CONTA_CORRENTE_FORNECEDOR", "NVL(TO_CHAR(M.CONTA_CORRENTE_FORNECEDOR), NVL(F.CONTA_CORRENTE_FORNECEDOR, CCE.CONTA))"},
    {"DIGITO_CONTA_FORNECEDOR", "NVL(M.DIGITO_CONTA_FORNECEDOR, NVL(F.DIGITO_CONTA_CORRENTE, CCE.DIGITO_CONTA))"},
    {"TIPO_PESSOA_FAVORECIDO", "NVL(M.TIPO_PESSOA_FAVORECIDO, F.TIPO_PESSOA)"},
    {"TIPO_CHAVE", "NVL(M.TIPO_CHAVE, F.TIPO_CHAVE)"},
    {"CHAVE_PIX", "NVL(M.CHAVE_PIX, F.CHAVE_PIX)"},
};

// The column list is built from ColunasModalidade, so the query and the statements of
// CriaAtualizacaoModalidade share one set of names. A column that also stands in
// ColunasDoFornecedor is read through its fallback expression but keeps its own name, so
// TIPO_CHAVE becomes "NVL(M.TIPO_CHAVE, F.TIPO_CHAVE) TIPO_CHAVE". Code that reads the field
// cannot tell whether the value is the modality's or the supplier's.
QString SqlModalidades()
{
    QStringList colunas;
    for (const char* c : ColunasModalidade) {
        QString expressao = QStringLiteral("M.") + QLatin1String(c);
        for (const auto& [nome, fornecedor] : ColunasDoFornecedor)
            if (qstrcmp(nome, c) == 0)
                expressao = QLatin1String(fornecedor) + QLatin1Char(' ') + QLatin1String(c);
        colunas << expressao;
    }
    // The three totals belong to the title, not to the row, and repeat with the same value on
    // every row, so any row of the list will do to read them. The entity account is joined through
    // MIN over the active ones because two matches would show each modality twice. The digit line
    // is cut at 1, 13, 25 and 37, four blocks of 12 characters.
    return QStringLiteral("SELECT /*PRG #4044*/ ") + colunas.join(QStringLiteral(",\n       ")) + QStringLiteral(R"(,
       BC.NOME BANCO_CREDITO, BM.NOME BANCO_MODALIDADE, BM.LEIAUTE_PAGFOR,
       PI.CODIGO CODIGO_PARAMETRO_PAG_INSS, SUBSTR(PI.DESCRICAO, 1, 250) DESCRICAO_PARAMETRO_PAG_INSS,
       NVL((SELECT SUM(X.VALOR) FROM NORIX_FIN.TITULO_PAGAR_MODALIDADE X
             WHERE X.SEQUENCIAL_TITULO_PAGAR = :SEQUENCIAL_TITULO_PAGAR
               AND EXISTS (SELECT 1 FROM NORIX_FIN.ITEM_PAGAMENTO_ELETRONICO I
                            WHERE I.ID_TITULO_PAGAR_MODALIDADE = X.ID_TITULO_PAGAR_MODALIDADE AND I.RETORNO = 'O')), 0) VALOR_TOTAL_LIQUIDADO,
       NVL((SELECT SUM(X.VALOR) FROM NORIX_FIN.TITULO_PAGAR_MODALIDADE X
             WHERE X.SEQUENCIAL_TITULO_PAGAR = :SEQUENCIAL_TITULO_PAGAR
               AND EXISTS (SELECT 1 FROM NORIX_FIN.ITEM_PAGAMENTO_ELETRONICO I
                            WHERE I.ID_TITULO_PAGAR_MODALIDADE = X.ID_TITULO_PAGAR_MODALIDADE AND I.RETORNO = 'R')), 0) VALOR_TOTAL_REJEITADO,
       NVL((SELECT SUM(X.VALOR) FROM NORIX_FIN.TITULO_PAGAR_MODALIDADE X
             WHERE X.SEQUENCIAL_TITULO_PAGAR = :SEQUENCIAL_TITULO_PAGAR), 0) VALOR_TOTAL_LANCADO,
       SUBSTR(M.LINHA_DIGITAVEL_BOLETO, 1, 12) LINHA_DIGITAVEL_BLOCO1, SUBSTR(M.LINHA_DIGITAVEL_BOLETO, 13, 12) LINHA_DIGITAVEL_BLOCO2,
       SUBSTR(M.LINHA_DIGITAVEL_BOLETO, 25, 12) LINHA_DIGITAVEL_BLOCO3, SUBSTR(M.LINHA_DIGITAVEL_BOLETO, 37, 12) LINHA_DIGITAVEL_BLOCO4
  FROM NORIX_FIN.TITULO_PAGAR_MODALIDADE M
  JOIN NORIX_FIN.TITULO_PAGAR T ON T.SEQUENCIAL_TITULO_PAGAR = M.SEQUENCIAL_TITULO_PAGAR
  JOIN NORIX_MAT.FORNECEDOR F ON F.CODIGO_FORNECEDOR = T.CODIGO_FORNECEDOR
  LEFT JOIN NORIX_FIN.CONTA_CORRENTE_ENTIDADE CCE
         ON CCE.ID_CONTA_CORRENTE_ENTIDADE = (SELECT MIN(C.ID_CONTA_CORRENTE_ENTIDADE) FROM NORIX_FIN.CONTA_CORRENTE_ENTIDADE C
                                               WHERE C.ID_ENTIDADE = F.ID_ENTIDADE AND C.ATIVA = 1)
  LEFT JOIN NORIX_FIN.BANCO BC ON BC.CODIGO_BANCO = M.CODIGO_BANCO_FORNECEDOR
  LEFT JOIN NORIX_FIN.BANCO BM ON BM.CODIGO_BANCO = M.CODIGO_BANCO_MODALIDADE
  LEFT JOIN NORIX_RH.PARAMETRO_PAGAMENTO_INSS PI ON PI.ID_PARAMETRO_PAGAMENTO_INSS = M.ID_PARAMETRO_PAGAMENTO_INSS
 WHERE M.SEQUENCIAL_TITULO_PAGAR = :SEQUENCIAL_TITULO_PAGAR
 ORDER BY M.ID_TITULO_PAGAR_MODALIDADE)");
}

// Each parameter carries the name of its column, which is how TUpdateSQL finds the field that
// feeds it. A column added to ColunasModalidade therefore enters the SELECT, the INSERT and the
// UPDATE together, and must exist in the table under that name.
void CriaAtualizacaoModalidade(db::TUpdateSQL* u)
{
    QStringList colunas, valores, pares;
    for (const char* c : ColunasModalidade) {
        colunas << QLatin1String(c);
        valores << QStringLiteral(":") + QLatin1String(c);
        pares << QLatin1String(c) + QStringLiteral(" = :") + QLatin1String(c);
    }
    u->InsertSQL.SetText(QStringLiteral("INSERT /*PRG #4044*/ INTO NORIX_FIN.TITULO_PAGAR_MODALIDADE (")
                         + colunas.join(QStringLiteral(", ")) + QStringLiteral(")\nVALUES (")
                         + valores.join(QStringLiteral(", ")) + QStringLiteral(")"));
    // The UPDATE sets every listed column, changed or not. The OLD_ prefix binds the key as it was
    // read, so the row is still found if the field was altered meanwhile.
    u->ModifySQL.SetText(QStringLiteral("UPDATE /*PRG #4044*/ NORIX_FIN.TITULO_PAGAR_MODALIDADE SET ")
                         + pares.join(QStringLiteral(", "))
                         + QStringLiteral("\n WHERE ID_TITULO_PAGAR_MODALIDADE = :OLD_ID_TITULO_PAGAR_MODALIDADE"));
    u->DeleteSQL.SetText(QStringLiteral("DELETE /*PRG #4044*/ FROM NORIX_FIN.TITULO_PAGAR_MODALIDADE "
                                        "WHERE ID_TITULO_PAGAR_MODALIDADE = :OLD_ID_TITULO_PAGAR_MODALIDADE"));
}

// Ends a rule that failed: the user reads the reason, the focus goes to the control at fault when
// one is given, and the operation stops. As it does not return, the rules can be written one after
// another with no result to test.
[[noreturn]] void RecusaRegra(const QString& mensagem, ui::TMsgDlgType tipo = ui::mtWarning, ui::TWinControl* foco = nullptr)
{
    ui::MessageDlg(mensagem, tipo, {ui::mbOK});
    // A control that is hidden or disabled cannot take the focus, and trying would raise an error
    // of its own in place of the refusal.
    if (foco && foco->CanFocus())
        foco->SetFocus();
    // Abort raises the silent exception: it unwinds the Post that called the rule without showing
    // a second message.
    core::Abort();
}

// Rounds money to cents so that sums and differences can be compared without their binary residue.
// An exact half goes to the even cent: 0.125 gives 0.12 and 0.375 gives 0.38.
double Centavos(double v)
{
    return std::nearbyint(v * 100) / 100;   // the processor's rounding: half to even
}

// A value as its "0.00" text reads back.
double DuasCasas(double v)
{
    return core::FormatFloat(QStringLiteral("0.00"), v).replace(QLatin1Char(','), QLatin1Char('.')).toDouble();
}

} // namespace

// Creates the list of modalities, its update statements and the query of totals, and ties the
// dataset's events to the methods below. Nothing is opened here; ReabreModalidades does that once
// the title is known.
void TF_Titulo_Pagar_Detalhe::CriaConsultasModalidade()
{
    Q_Titulo_Modalidade = CriaQuery(this, QStringLiteral("Q_Titulo_Modalidade"), SqlModalidades());
    // With cached updates a Post only keeps the row in memory. The statements of the update object
    // run when the cache is applied, so a posted modality is not yet in the table, nor in any
    // total read from it.
    Q_Titulo_Modalidade->CachedUpdates = true;
    auto* atualiza = new db::TUpdateSQL(this);
    atualiza->SetName(QStringLiteral("Upd_Titulo_Modalidade"));
    CriaAtualizacaoModalidade(atualiza);
    Q_Titulo_Modalidade->SetUpdateObject(atualiza);
    // A row the database refuses while the cache is applied stops the whole operation with the
    // database's message, rather than being skipped.
    Q_Titulo_Modalidade->OnUpdateError = [](db::TDataSet&, core::EDatabaseError& e, db::TUpdateKind, db::TUpdateAction&) {
        throw core::Exception(e.message());
    };
    Q_Titulo_Modalidade->AfterOpen = [this](db::TDataSet& d) { Q_Titulo_ModalidadeAfterOpen(d); };
    Q_Titulo_Modalidade->AfterInsert = [this](db::TDataSet& d) { Q_Titulo_ModalidadeAfterInsert(d); };
    Q_Titulo_Modalidade->BeforePost = [this](db::TDataSet& d) { Q_Titulo_ModalidadeBeforePost(d); };
    DS_Titulo_Modalidade = CriaFonte(this, QStringLiteral("DS_Titulo_Modalidade"), Q_Titulo_Modalidade);
    // VALOR_TOTAL leaves out the modalities the bank rejected, and VALOR_MODALIDADE_BAIXADA sums
    // those that already have a payment. The callers subtract one from the other: 1000 entered,
    // 200 rejected and 300 paid give 800 - 300 = 500. Without the HAVING, a title with no modality
    // would still return one row with a null sum; with it the query is empty, which is what the
    // callers test.
    Q_Total_Modalidade = CriaQuery(this, QStringLiteral("Q_Total_Modalidade"), QStringLiteral(R"(SELECT /*PRG #4044*/ SUM(M.VALOR) - NVL((SELECT SUM(X.VALOR) FROM NORIX_FIN.TITULO_PAGAR_MODALIDADE X
         WHERE X.SEQUENCIAL_TITULO_PAGAR = :SEQUENCIAL_TITULO_PAGAR
           AND EXISTS (SELECT 1 FROM NORIX_FIN.ITEM_PAGAMENTO_ELETRONICO I
                        WHERE I.ID_TITULO_PAGAR_MODALIDADE = X.ID_TITULO_PAGAR_MODALIDADE AND I.RETORNO = 'R')), 0) VALOR_TOTAL,
       NVL((SELECT SUM(X.VALOR) FROM NORIX_FIN.TITULO_PAGAR_MODALIDADE X
         WHERE X.SEQUENCIAL_TITULO_PAGAR = :SEQUENCIAL_TITULO_PAGAR
           AND EXISTS (SELECT 1 FROM NORIX_FIN.PAGAMENTO_TITULO P
                        WHERE P.ID_TITULO_PAGAR_MODALIDADE = X.ID_TITULO_PAGAR_MODALIDADE)), 0) VALOR_MODALIDADE_BAIXADA
  FROM NORIX_FIN.TITULO_PAGAR_MODALIDADE M
 WHERE M.SEQUENCIAL_TITULO_PAGAR = :SEQUENCIAL_TITULO_PAGAR
HAVING COUNT(*) > 0)"));

}

// Runs at each opening of the list. It sets the formats, then, on the modality page, works out
// what is still uncovered and brings the buttons and the title's VALOR_CARTEIRA into line with it.
void TF_Titulo_Pagar_Detalhe::Q_Titulo_ModalidadeAfterOpen(db::TDataSet& d)
{
    for (const char* c : {"VALOR", "VALOR_DOCUMENTO", "VALOR_RECEITA_BRUTA_ACUMULADA", "VALOR_HONORARIO",
                          "VALOR_OUTRAS_ENTIDADES"})
        d.FieldByName(QLatin1String(c))->DisplayFormat = QStringLiteral("##,###,##0.00");
    // Saving the title further down may open this list again; the flag makes that inner call stop
    // here, so the recalculation does not start itself over. The other tests cover a detail not
    // fully built and a page that is not the active one.
    if (recalculandoCarteira_ || sql_baixa.isEmpty() || !PageControl1 || PageControl1->ActivePage() != TabSheet4)
        return;
    const double pagar = ValorLiquidoTitulo();
    const double semModalidade = ValorBaixadoSemModalidade();
    ReabreBaixa(sql_baixa);
    // Money at cents: a fraction of a cent left of a percentage discount is nothing to pay.
    const double a = Centavos(pagar - semModalidade);
    // Rejected modalities pay nothing, so they do not count as covering the title: 1000 entered
    // with 200 rejected leaves m at 800.
    const double m = d.IsEmpty() ? 0
                                 : Centavos(d.FieldByName(QStringLiteral("VALOR_TOTAL_LANCADO"))->AsFloat()
                                            - d.FieldByName(QStringLiteral("VALOR_TOTAL_REJEITADO"))->AsFloat());
    // A new modality is offered only while at least a cent remains. With a = 1000 and m = 800 the
    // button is on; with m = 1000 it is off. The difference is rounded again because subtracting
    // two rounded doubles can leave a residue above zero.
    SpeedButton1->SetEnabled(Centavos(a - m) > 0);
    // The payee can be changed only while the title has no modality.
    edtFavorecido->SetEnabled(d.IsEmpty());
    btnFavorecido->SetEnabled(d.IsEmpty());
    // The portfolio value follows the modalities, but only where the title may change: a title
    // opened to be looked at is never written.
    if (!Campo("DATA_BAIXA")->IsNull() || !AtivaOuDesativa || (!d.IsEmpty() && a <= 0))
        return;
    // What the modalities do not cover stays in the portfolio, never below zero: a = 1000 and m =
    // 800 give 200, a = 500 and m = 600 give 0.
    const double carteira = std::max(0.0, d.IsEmpty() ? a : Centavos(a - m));
    // Compared as whole cents, so that an unchanged value does not put the title in edit and save
    // it at every opening of the list.
    if (std::llround(carteira * 100) == std::llround(Campo("VALOR_CARTEIRA")->AsFloat() * 100))
        return;
    recalculandoCarteira_ = true;
    // The destructor lowers the flag on every way out, including an exception from the save. A
    // flag left raised would stop all later recalculations in this window.
    struct Fim {
        bool& f;
        ~Fim() { f = false; }
    } fim{recalculandoCarteira_};
    if (!Editando())
        Titulo()->Edit();
    Campo("VALOR_CARTEIRA")->SetAsFloat(carteira);
    Calcula_Valor_Liquido();
    // Only a title that already exists is saved here. One still being inserted keeps the new value
    // in its record until its own save.
    if (Titulo()->State() == db::dsEdit)
        GravaTituloCom(nullptr);
}

// Fills a new modality with its key, its title and the defaults: credit to a current account, for
// the amount no other modality covers yet.
void TF_Titulo_Pagar_Detalhe::Q_Titulo_ModalidadeAfterInsert(db::TDataSet&)
{
    const auto m = [this](const char* c) { return Q_Titulo_Modalidade->FieldByName(QLatin1String(c)); };
    // The key is drawn now and not at the save, so the row can be told apart while it is only in
    // the cache; SpeedButton2Click relies on it to find its row again.
    m("ID_TITULO_PAGAR_MODALIDADE")->SetAsFloat(ProximaSequencia(QStringLiteral("NORIX_FIN.SQ_TITULO_PAGAR_MODALIDADE")));
    m("SEQUENCIAL_TITULO_PAGAR")->SetValue(Campo("SEQUENCIAL_TITULO_PAGAR")->Value());
    // The code is text with its leading zero. BeforePost compares it as text in several rules,
    // where "1" would not match "01".
    m("MODALIDADE_PAGAMENTO")->SetAsString(QStringLiteral("01"));
    m("DESCRICAO_MODALIDADE")->SetAsString(QStringLiteral("Crédito Conta Corrente"));
    for (const char* c : {"VALOR_RECEITA_BRUTA_ACUMULADA", "PAGAMENTO_FGTS", "VALOR_OUTRAS_ENTIDADES"})
        m(c)->SetAsFloat(0);
    m("CODIGO_INDICE")->SetAsFloat(1);
    // The total is read afresh from the table, so a modality stored since the last opening is
    // counted in the proposed amount.
    Reabre(Q_Total_Modalidade, "SEQUENCIAL_TITULO_PAGAR", Campo("SEQUENCIAL_TITULO_PAGAR")->Value());
    const double total = Q_Total_Modalidade->IsEmpty()
                             ? 0
                             : Q_Total_Modalidade->FieldByName(QStringLiteral("VALOR_TOTAL"))->AsFloat()
                                   - Q_Total_Modalidade->FieldByName(QStringLiteral("VALOR_MODALIDADE_BAIXADA"))->AsFloat();
    // The total leaves out rejected and paid modalities. With an updated value of 1000, 800
    // entered and not rejected, and 300 of those paid, the proposal is 1000 - (800 - 300) = 500.
    // The user may change it; BeforePost checks the result.
    m("VALOR")->SetAsFloat(Centavos(Campo("VALOR_ATUALIZADO")->AsFloat() - total));
    const QVariant tipoConta = BuscaValorCampo(QStringLiteral("NORIX_MAT.FORNECEDOR"), QStringLiteral("TIPO_CONTA"),
                                               QStringLiteral("CODIGO_FORNECEDOR"), QString(),
                                               Campo("CODIGO_FORNECEDOR")->Value());
    // Anything but "2", including a supplier without an account type, becomes "1". The single
    // digit is padded to "01" or "02" by BeforePost for the modalities that need it.
    m("TIPO_CONTA")->SetAsString(tipoConta.toString() == QLatin1String("2") ? QStringLiteral("2") : QStringLiteral("1"));
}

// Checks the payee's document and refuses the record when it is wrong. BeforePost decides for
// which banks and modalities it is called.
void TF_Titulo_Pagar_Detalhe::ValidaCnpjCpfFavorecido()
{
    // The check is switched on by a setting equal to 1; a missing or non-numeric text converts to
    // 0 and leaves it off.
    if (LeConfiguracao(QStringLiteral("validar_cnpj_cpf")).toDouble() != 1)
        return;
    const auto m = [this](const char* c) { return Q_Titulo_Modalidade->FieldByName(QLatin1String(c)); };
    const QString documento = m("CNPJ_CPF_FAVORECIDO")->AsString().trimmed();
    // A modality with neither name nor document has no payee to check and passes. A name alone
    // does not: it goes on and is refused for its empty document.
    if (m("RAZAO_SOCIAL_FAVORECIDO")->AsString().trimmed().isEmpty() && documento.isEmpty())
        return;
    // Only "J" is checked as a CNPJ. Every other value, a blank one included, is taken as a person
    // and checked as a CPF.
    if (m("TIPO_PESSOA_FAVORECIDO")->AsString() == QLatin1String("J")) {
        core::TCheckCGC check;
        check.SetCGC(documento);
        if (!check.Valid() || documento.isEmpty())
            RecusaRegra(QStringLiteral("CNPJ do Favorecido inválido !"), ui::mtError);
    } else {
        core::TCheckCPF check;
        check.SetCPF(documento);
        if (!check.Valid() || documento.isEmpty())
            RecusaRegra(QStringLiteral("CPF do Favorecido inválido !"), ui::mtError);
    }
}

// Runs before the row enters the cache. The rules go in order and the first that fails aborts the
// Post, so the user sees one message at a time and the record stays open for correction. Some
// steps also write fields, and those changes remain even when a later rule refuses the record.
void TF_Titulo_Pagar_Detalhe::Q_Titulo_ModalidadeBeforePost(db::TDataSet&)
{
    const auto m = [this](const char* c) { return Q_Titulo_Modalidade->FieldByName(QLatin1String(c)); };
    const auto texto = [&](const char* c) { return m(c)->AsString(); };
    const auto vazio = [&](const char* c) { return texto(c).trimmed().isEmpty(); };
    // The code is used in two forms. The bank switch works on the number, where "05" is 5, and the
    // later rules on the exact text. A text that is no number gives 0 and matches none of the
    // numeric lists.
    const QString codigo = texto("MODALIDADE_PAGAMENTO");
    const int modalidade = codigo.toInt();
    // A missing bank reads as 0 and matches no case of the switch; it is refused only in step 6.
    const int pagador = int(m("CODIGO_BANCO_MODALIDADE")->AsFloat());
    const int favorecido = int(m("CODIGO_BANCO_FORNECEDOR")->AsFloat());
    const auto em = [](int v, std::initializer_list<int> lista) { return std::find(lista.begin(), lista.end(), v) != lista.end(); };
    const auto entre = [&](std::initializer_list<const char*> lista) {
        return std::any_of(lista.begin(), lista.end(), [&](const char* c) { return codigo == QLatin1String(c); });
    };
    const QString verifique = QStringLiteral("\nFavor Verificar!");
    // A key type needs a key, type "02" needs an @ in it, and type "03" is tested by length alone.
    // Punctuation counts: a CNPJ written with its dots, slash and dash has 18 characters and is
    // refused, while its 14 digits pass.
    const auto chave = [&] {   // K1, K2, K3
        if (!m("TIPO_CHAVE")->IsNull() && texto("CHAVE_PIX").isEmpty())
            RecusaRegra(QStringLiteral("O tipo de chave está marcado, necessário informar a chave pix."));
        if (texto("TIPO_CHAVE") == QLatin1String("02") && !texto("CHAVE_PIX").contains(QLatin1Char('@')))
            RecusaRegra(QStringLiteral("O padrão do Tipo Chave E-mail está incorreto\nFavor verificar."), ui::mtError);
        const int n = int(texto("CHAVE_PIX").trimmed().size());
        if (texto("TIPO_CHAVE") == QLatin1String("03") && n != 14 && n != 11)
            RecusaRegra(QStringLiteral("Tipo Chave CPF/CNPJ precisa conter 11 ou 14 caracteres!\nFavor verificar."),
                        ui::mtError);
    };
    // Pads the single digit set by AfterInsert or typed by the user. Other values stay as they
    // are, so running it again on "01" does nothing.
    const auto tipoConta = [&] {   // N
        if (texto("TIPO_CONTA") == QLatin1String("1"))
            m("TIPO_CONTA")->SetAsString(QStringLiteral("01"));
        else if (texto("TIPO_CONTA") == QLatin1String("2"))
            m("TIPO_CONTA")->SetAsString(QStringLiteral("02"));
    };

    // 1. PIX and payee checks by paying bank.
    switch (pagador) {
    // Bank 237 has its PIX fields tested first and then the payee's document, whatever the
    // modality.
    case 237:
        if (modalidade == 45) {
            chave();
            tipoConta();
            if (vazio("TIPO_CHAVE") || vazio("CHAVE_PIX") || vazio("TIPO_CONTA") || vazio("FINALIDADE_DOC"))
                RecusaRegra(QStringLiteral("Os Campos: Tipo de Chave, Chave Pix, Tipo de Conta e Tipo de serviço são "
                                           "obrigatórios para a modalidade 45.")
                            + verifique);
        } else if (modalidade == 47) {
            tipoConta();
            if (vazio("PIX_QRCODE") || vazio("TIPO_CONTA") || vazio("FINALIDADE_DOC"))
                RecusaRegra(QStringLiteral("Os Campos: Pix QR-CODE, Tipo de Conta e Tipo de serviço são obrigatórios para "
                                           "a modalidade 47.")
                            + verifique);
        }
        ValidaCnpjCpfFavorecido();
        break;
    case 399:
        // Here the exemption depends on the purpose code, not on the modality.
        if (m("FINALIDADE_DOC")->AsFloat() != 22)
            ValidaCnpjCpfFavorecido();
        break;
    case 1:
        // For this bank and the two after it, the listed modalities go without a payee check and
        // all others need it. A new modality is therefore checked unless it is added to the list.
        if (!em(modalidade, {11, 16, 17, 18, 21, 22, 23, 24}))
            ValidaCnpjCpfFavorecido();
        break;
    case 275:
        if (!em(modalidade, {16, 17, 18, 22, 23, 24, 25, 26, 27}))
            ValidaCnpjCpfFavorecido();
        break;
    case 409:
        if (!em(modalidade, {5, 6, 7}))
            ValidaCnpjCpfFavorecido();
        break;
    case 341:
        // Unlike bank 237, the document check comes before the PIX fields and has exemptions.
        if (!em(modalidade, {16, 17, 18, 19, 22, 25, 27, 28}))
            ValidaCnpjCpfFavorecido();
        if (modalidade == 45) {
            chave();
            tipoConta();
            // The same demands as for bank 237 less the account type, which is padded when present
            // but may be left empty.
            if (vazio("TIPO_CHAVE") || vazio("CHAVE_PIX") || vazio("FINALIDADE_DOC"))
                RecusaRegra(QStringLiteral("Os Campos: Tipo de Chave, Chave Pix e Tipo de serviço são obrigatórios para a "
                                           "modalidade 45.")
                            + verifique);
        } else if (modalidade == 47) {
            tipoConta();
            if (vazio("PIX_QRCODE") || vazio("FINALIDADE_DOC"))
                RecusaRegra(QStringLiteral("Os Campos: Pix QR-CODE e Tipo de serviço são obrigatórios para a modalidade 47.")
                            + verifique);
        }
        break;
    default:
        break;
    }

    // 2. What the barcode grid holds.
    TF_Titulo_Pagar_Detalhe_Modalidade* janela = F_Titulo_Pagar_Detalhe_Modalidade;
    // The window hands over its grid before the tests below, since they read the barcode field.
    // The window may not exist, and then the record is judged by its fields alone.
    if (janela)
        janela->SetaValorCampoBoleto(true);

    // A boleto is paid by its code: a boleto modality without it is no payment at all.
    if (janela && janela->ModalidadeDeBoleto() && vazio("CODIGO_BARRA_BOLETO"))
        RecusaRegra(QStringLiteral("Atenção! É obrigatório o preenchimento do código de barras. Por favor verique."), ui::mtError,
                    janela->EntradaBoleto()->Codigo);

    // 3. No more than the title is worth.
    Reabre(Q_Total_Modalidade, "SEQUENCIAL_TITULO_PAGAR", Campo("SEQUENCIAL_TITULO_PAGAR")->Value());
    // What the other modalities already take from the title, read from the table, without the
    // rejected and the paid ones.
    double total = Q_Total_Modalidade->IsEmpty()
                       ? 0
                       : Q_Total_Modalidade->FieldByName(QStringLiteral("VALOR_TOTAL"))->AsFloat()
                             - Q_Total_Modalidade->FieldByName(QStringLiteral("VALOR_MODALIDADE_BAIXADA"))->AsFloat();
    total += m("VALOR")->AsFloat();
    // When a stored modality is changed, the table's total still holds its former amount. With 800
    // stored and this one going from 300 to 500, the sum is 800 + 500 - 300 = 1000; without the
    // subtraction it would count 1300 and refuse a valid change.
    if (Q_Titulo_Modalidade->State() == db::dsEdit)
        total -= m("VALOR")->OldValue().toDouble();
    // Both sides are rounded to cents, so an equal amount passes. The focus goes to the amount on
    // the bank's own tab when there is one, otherwise to the general amount field.
    if (Centavos(Campo("VALOR_LIQUIDO")->AsFloat()) < Centavos(total))
        RecusaRegra(QStringLiteral("O valor a pagar não pode ser maior que o valor do título!"), ui::mtWarning,
                    janela ? janela->AbaDoBanco() ? janela->AbaDoBanco()->Valor : janela->DBEdit1 : nullptr);

    // 4. A boleto's amount is one of the title's.
    const double documento = m("VALOR_DOCUMENTO")->AsFloat();
    // The amount read from the boleto must equal the title's original, open or updated value. With
    // 100.00, 80.00 and 82.50, a boleto of 80.00 passes and one of 90.00 is refused. A boleto
    // without an amount, which gives 0, is not compared, nor is one whose payee bank is 33.
    if (favorecido != 33 && documento > 0) {
        const double d = DuasCasas(documento);
        if (d != DuasCasas(Campo("VALOR")->AsFloat()) && d != DuasCasas(Campo("VALOR_ABERTO")->AsFloat())
            && d != DuasCasas(Campo("VALOR_ATUALIZADO")->AsFloat()))
            RecusaRegra(QStringLiteral("Atenção! O valor aberto do título é diferente do valor contido na linha digitável "
                                       "do Boleto. Verifique!"),
                        ui::mtWarning, janela ? janela->DBComboBox1 : nullptr);
    }

    // 5. Bradesco's account digits for a boleto of another bank.
    if (favorecido == 237 && codigo == QLatin1String("31")) {
        // The check digit below is worked out from this text, so separators have to be refused
        // before it is calculated.
        const QString conta = texto("CONTA_CORRENTE_FORNECEDOR");
        if (conta.contains(QLatin1Char('.')) || conta.contains(QLatin1Char('-')))
            RecusaRegra(QStringLiteral("Atenção! A Conta Corrente informada(") + conta
                        + QStringLiteral(") possui caracteres especiais. Verifique o cadastro de Entidades!"));
        // Both digits are calculated and replace whatever the record held, typed or taken from the
        // supplier.
        m("DIGITO_AGENCIA_FORNECEDOR")->SetAsString(Rotinas::DigitoModulo11Sete(texto("CODIGO_AGENCIA_FORNECEDOR")));
        m("DIGITO_CONTA_FORNECEDOR")->SetAsString(Rotinas::DigitoModulo11Sete(conta));
    }

    // 6. The paying bank.
    if (m("CODIGO_BANCO_MODALIDADE")->IsNull())
        RecusaRegra(QStringLiteral("É necessário informar o Banco! "), ui::mtError);

    // 7. Pairs of banks.
    if (pagador == 399) {
        // These modalities move money inside bank 399, so the payee's bank must be the same; the
        // next group goes to other banks and demands the opposite. A payee without a bank reads as
        // 0 and therefore counts as a different one.
        if (entre({"01", "02", "05", "07", "34", "30"}) && favorecido != pagador)
            RecusaRegra(QStringLiteral("Atenção! Esta modalidade de pagamento só é permitida entre contas do mesmo banco"));
        if (entre({"03", "31"}) && favorecido == pagador)
            RecusaRegra(QStringLiteral("Atenção! Esta modalidade de pagamento só é permitida entre contas de bancos diferentes"));
    } else if (pagador == 409 && entre({"02", "03", "04"}) && favorecido != 409) {
        RecusaRegra(QStringLiteral("Atenção! Esta modalidade de pagamento só é permitida entre contas do banco 409-Unibanco!."));
    }

    // 8 to 10.
    const auto boleto = [&] {
        // Shared by the two layouts below for modality "11". A date field holding zero is treated
        // as not filled in, as a null one is.
        if (vazio("CODIGO_BARRA_BOLETO"))
            RecusaRegra(QStringLiteral("Atenção! É obrigatório o preenchimento do código de barras. Por favor verique."),
                        ui::mtError);
        if (m("DATA_VENCIMENTO_BOLETO")->IsNull() || m("DATA_VENCIMENTO_BOLETO")->AsFloat() == 0)
            RecusaRegra(QStringLiteral("Atenção! É obrigatório o preenchimento da data vencimento Por favor verique."),
                        ui::mtError);
        if (m("DATA_PAGAMENTO_BOLETO")->IsNull() || m("DATA_PAGAMENTO_BOLETO")->AsFloat() == 0)
            RecusaRegra(QStringLiteral("Atenção! É obrigatório o preenchimento da data pagamento Por favor verique."),
                        ui::mtError);
    };
    // Only these three modalities keep a barcode at bank 33. One left over from an earlier choice
    // of modality is erased before the row is stored.
    if (pagador == 33 && !entre({"11", "30", "31"}))
        m("CODIGO_BARRA_BOLETO")->Clear();
    // The layout is known only to the open window, so without it this step is skipped.
    if (pagador == 237 && janela && janela->leiaute_pagfor == QLatin1String("CNAB 240")) {
        if (m("CODIGO_BANCO")->IsNull())
            m("CODIGO_BANCO")->SetValue(m("CODIGO_BANCO_MODALIDADE")->Value());
        if (codigo == QLatin1String("11"))
            boleto();
    }
    if (pagador == 756) {
        // Bank 756 has no case in the switch above; its payee is checked here, for every modality.
        ValidaCnpjCpfFavorecido();
        if (m("CODIGO_BANCO")->IsNull())
            m("CODIGO_BANCO")->SetValue(m("CODIGO_BANCO_MODALIDADE")->Value());
        if (codigo == QLatin1String("11"))
            boleto();
        // Only modality "16" keeps the tax reference and the INSS parameter. The parameter's code
        // and description come from a join and are not stored, but they are cleared with the ID so
        // the screen does not show a parameter the row no longer has.
        if (codigo != QLatin1String("16"))
            for (const char* c : {"NUMERO_REFERENCIA_TRIBUTO", "CODIGO_PARAMETRO_PAG_INSS", "DESCRICAO_PARAMETRO_PAG_INSS",
                                  "ID_PARAMETRO_PAGAMENTO_INSS"})
                m(c)->Clear();
    }
}

// Opening the list runs AfterOpen, which may in turn rewrite and save the title's portfolio value.
// The totals are opened after it.
void TF_Titulo_Pagar_Detalhe::ReabreModalidades()
{
    Reabre(Q_Titulo_Modalidade, "SEQUENCIAL_TITULO_PAGAR", Campo("SEQUENCIAL_TITULO_PAGAR")->Value());
    Reabre(Q_Total_Modalidade, "SEQUENCIAL_TITULO_PAGAR", Campo("SEQUENCIAL_TITULO_PAGAR")->Value());
}

void TF_Titulo_Pagar_Detalhe::SpeedButton1Click(core::TObject*)
{
    if (SpeedButton1->Enabled() && Editando()) {
        // The title is saved first, so that the modality refers to a title already in the table
        // and is measured against its current values.
        GravaTituloCom(nullptr);
        // For a return the row is inserted here and the window merely shown; otherwise the
        // window's NovoRegistro is given the dataset and handles the insertion.
        if (Devolucao()) {
            Q_Titulo_Modalidade->Insert();
            F_Titulo_Pagar_Detalhe_Modalidade->ShowModal();
        } else {
            F_Titulo_Pagar_Detalhe_Modalidade->NovoRegistro(Q_Titulo_Modalidade);
        }
    }
    // The title goes back to edit if it is not being edited by now, so the user can carry on with
    // it after the modality.
    if (!Editando())
        Titulo()->Edit();
    ReabreModalidades();
}

void TF_Titulo_Pagar_Detalhe::SpeedButton2Click(core::TObject*)
{
    if (!Q_Titulo_Modalidade->Active() || Q_Titulo_Modalidade->IsEmpty())
        return;
    // A title not yet stored has to be saved before its modality is changed. The save can move the
    // list's cursor, so the key is noted first and the row located again; otherwise the window
    // could open on another modality.
    if (Titulo()->State() == db::dsInsert) {
        const QVariant linha = Q_Titulo_Modalidade->FieldByName(QStringLiteral("ID_TITULO_PAGAR_MODALIDADE"))->Value();
        GravaTituloCom(nullptr);
        Q_Titulo_Modalidade->Locate(QStringLiteral("ID_TITULO_PAGAR_MODALIDADE"), linha);
    }
    if (Devolucao()) {
        Q_Titulo_Modalidade->Edit();
        F_Titulo_Pagar_Detalhe_Modalidade->ShowModal();
    } else {
        F_Titulo_Pagar_Detalhe_Modalidade->AlteraRegistro(Q_Titulo_Modalidade);
    }
    // Reopened even when the user cancels, so the list and the totals show what the table holds.
    ReabreModalidades();
}

void TF_Titulo_Pagar_Detalhe::SpeedButton3Click(core::TObject*)
{
    if (!SpeedButton3->Enabled() || !Q_Titulo_Modalidade->Active() || Q_Titulo_Modalidade->IsEmpty())
        return;
    // For a return only the total is reopened. Reopening the list would throw away its cache, and
    // the deletion with it, before it was saved.
    if (Devolucao()) {
        // The deletion waits in the cache for the next save of the return's modalities.
        Q_Titulo_Modalidade->Delete();
        Reabre(Q_Total_Modalidade, "SEQUENCIAL_TITULO_PAGAR", Campo("SEQUENCIAL_TITULO_PAGAR")->Value());
        return;
    }
    // Outside a return the window's ExcluiRegistro takes care of the deletion, and the list can be
    // read again at once.
    F_Titulo_Pagar_Detalhe_Modalidade->ExcluiRegistro(Q_Titulo_Modalidade);
    ReabreModalidades();
}
