/*
 * Generates a complementary title from the receivable the list window is positioned on, and undoes
 * it on request. FormShow fills the fields from that record and proposes a free number; leaving a
 * coded field looks up its description and can change the bank and account that depend on it.
 * B_GravarClick checks bank and account, calls the database package and then turns its own button
 * into the undo button. AbreGerado rereads the generated title before it is viewed, undone or
 * printed. The second window shows that title read-only through the first one's data source.
 */
#include "receivables/U_Titulo_Receber_Novo_Detalhe_Boleto_Complementar.h"

#include "boletos/U_EdocImpressaoBoleto.h"
#include "framework/Componentes.h"
#include "framework/U_PesquisaGlobal5.h"
#include "globals/U_NORIX.h"
#include "core/Exceptions.h"
#include "core/FormatFloat.h"
#include "core/TDateTime.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/db/DBGrids.h"
#include "receivables/EntradaCampos.h"
#include "receivables/U_Titulo_Receber_Novo.h"
#include "receivables/U_Titulo_Receber_Novo_Detalhe.h"
#include "receivables/U_Titulo_Receber_Novo_Detalhe_Boleto.h"

using namespace U_NORIX;

namespace {

using JanelaComplementar = TF_Titulo_Receber_Novo_Detalhe_Boleto_Complementar;

using receber::Aviso;
using receber::Escolhido;

// Callers use the result both as text and as an existence test: B_GravarClick asks for
// CODIGO_BANCO by CODIGO_BANCO and takes null as an unknown bank.
QVariant Busca(const char* tabela, const char* coluna, const char* chave, const QVariant& valor)
{
    return BuscaValorCampo(QLatin1String(tabela), QLatin1String(coluna), QLatin1String(chave), QString(), valor);
}

QVariant Numero(const QString& texto)
{
    bool ok = false;
    const double v = texto.trimmed().toDouble(&ok);
    return ok ? QVariant(v) : QVariant();
}

} // namespace

// Builds the window in code, queries included. Nothing is read from the title here: the queries
// are only prepared, and the values arrive in FormShow.
TF_Titulo_Receber_Novo_Detalhe_Boleto_Complementar::TF_Titulo_Receber_Novo_Detalhe_Boleto_Complementar(core::TComponent* owner)
    : TF_Consult_Form5(owner)
{
    SetName(QStringLiteral("F_Titulo_Receber_Novo_Detalhe_Boleto_Complementar"));
    SetCaption(QStringLiteral("Título a Receber Detalhe - Boleto Complementar"));
    // The newer windows' base writes white on its tool bar; the fields are read in the usual colour.
    Font()->SetColor(ui::clWindowText);
    SetClientWidth(640);
    SetClientHeight(360);
    B_Gravar = CriaBotao(this, ToolBar1, QStringLiteral("B_Gravar"), QStringLiteral("&Gravar"),
                         QStringLiteral("Gravar boleto complementar"), 65, 26);
    B_Gravar->OnClick = ui::Method(this, &JanelaComplementar::B_GravarClick);
    B_Localiza->SetVisible(false);
    b_detalhe->OnClick = ui::Method(this, &JanelaComplementar::b_detalheClick);
    b_imprime->SetCaption(QStringLiteral("&Boleto"));
    b_imprime->OnClick = ui::Method(this, &JanelaComplementar::b_imprimeClick);

    ui::TPanel* p = CriaPainel(this, this, QStringLiteral("Panel1"), ui::alClient, 0);
    CriaLabel(this, p, QStringLiteral("Lb_Cliente"), QStringLiteral("Cliente"), 12, 10);
    lbCliente = CriaLabel(this, p, QStringLiteral("lbCliente"), QString(), 12, 28);
    // Places the caption 16 pixels above its edit, so `top` is the position of the edit itself.
    // The caption goes through fromUtf8 because it can carry accents; the component name is plain
    // ASCII.
    const auto campo = [&](const char* nome, const char* legenda, int left, int top, int width) {
        CriaLabel(this, p, QStringLiteral("Lb_") + QLatin1String(nome), QString::fromUtf8(legenda), left, top - 16);
        auto* e = CriaComponente<ui::TEdit>(this, p, QLatin1String(nome));
        e->SetBounds(left, top, width, 21);
        return e;
    };
    edtTitulo = campo("edtTitulo", "Número Título", 12, 66, 150);
    // Builds one coded row: edit, search button and description label side by side. The three
    // members are passed by reference to pointer, because this call is what gives them their
    // value.
    const auto codigo = [&](ui::TEdit*& edit, ui::TLabel*& descricao, ui::TSpeedButton*& botao, const char* nome,
                            const char* legenda, int top, void (JanelaComplementar::*busca)(core::TObject*)) {
        edit = campo(nome, legenda, 12, top, 110);
        // mid(3) drops the "edt" prefix, so "edtBanco" yields "btnBanco" here and "lbBanco" below.
        // A name passed in must keep a three-letter prefix.
        botao = CriaBotaoPesquisa(this, p, QStringLiteral("btn") + QLatin1String(nome).mid(3), 124, top);
        botao->OnClick = ui::Method(this, busca);
        descricao = CriaLabel(this, p, QStringLiteral("lb") + QLatin1String(nome).mid(3), QString(), 150, top + 3);
    };
    codigo(edtContaContabil, lbContaContabil, btnContaContabil, "edtContaContabil", "Conta Contábil", 106,
           &JanelaComplementar::btnContaContabilClick);
    codigo(edtEspecieCobranca, lbEspecieCobranca, btnEspecieCobranca, "edtEspecieCobranca", "Espécie Cobrança", 146,
           &JanelaComplementar::btnEspecieCobrancaClick);
    codigo(edtBanco, lbBanco, btnBanco, "edtBanco", "Banco", 186, &JanelaComplementar::btnBancoClick);
    codigo(edtContaCorrente, lbContaCorrente, btnContaCorrente, "edtContaCorrente", "Conta Corrente", 226,
           &JanelaComplementar::btnContaCorrenteClick);
    // Leaving a field validates it and fills its description. The search handlers call these same
    // methods directly, so typed and searched codes follow one path.
    edtContaContabil->OnExit = ui::Method(this, &JanelaComplementar::edtContaContabilExit);
    edtEspecieCobranca->OnExit = ui::Method(this, &JanelaComplementar::edtEspecieCobrancaExit);
    edtBanco->OnEnter = ui::Method(this, &JanelaComplementar::edtBancoEnter);
    edtBanco->OnExit = ui::Method(this, &JanelaComplementar::edtBancoExit);
    // Entering the account field also records the bank, so OldCodBanco already equals the bank
    // typed if edtBancoExit runs afterwards without a change.
    edtContaCorrente->OnEnter = ui::Method(this, &JanelaComplementar::edtBancoEnter);
    edtContaCorrente->OnExit = ui::Method(this, &JanelaComplementar::edtContaCorrenteExit);
    CriaLabel(this, p, QStringLiteral("Lb_DataVencimento"), QStringLiteral("Vencimento"), 12, 250);
    edtDataVencimento = CriaDateEdit<ui::TDateEdit>(this, p, QStringLiteral("edtDataVencimento"), 12, 266, 110);
    CriaLabel(this, p, QStringLiteral("Lb_Valor"), QStringLiteral("Valor"), 180, 250);
    txtValor = CriaLabel(this, p, QStringLiteral("txtValor"), QString(), 180, 269);
    cxRadioGroupValor = CriaComponente<ui::TRadioGroup>(this, p, QStringLiteral("cxRadioGroupValor"));
    cxRadioGroupValor->SetBounds(300, 246, 220, 44);
    cxRadioGroupValor->SetCaption(QStringLiteral("Valor"));
    cxRadioGroupValor->Items()->Add(QStringLiteral("Aberto"));
    cxRadioGroupValor->Items()->Add(QStringLiteral("Atualizado"));
    cxRadioGroupValor->SetColumns(2);
    // "Atualizado" is preselected before OnClick is assigned, so the selection cannot run
    // MostraValor while the window is still being built.
    cxRadioGroupValor->SetItemIndex(1);
    cxRadioGroupValor->OnClick = ui::Method(this, &JanelaComplementar::cxRadioGroupValorClick);
    // F3 in a coded field opens its search.
    OnKeyDown = [this](core::TObject*, int& key, ui::TShiftState) {
        if (key != ui::VK_F3)
            return;
        const std::pair<ui::TEdit*, ui::TSpeedButton*> pares[] = {{edtContaContabil, btnContaContabil},
                                                                   {edtEspecieCobranca, btnEspecieCobranca},
                                                                   {edtBanco, btnBanco},
                                                                   {edtContaCorrente, btnContaCorrente}};
        // An enabled button is required, so F3 does nothing in the bank field while
        // edtEspecieCobrancaExit has locked the bank.
        for (const auto& [edit, botao] : pares)
            if (edit->Focused() && botao->Enabled()) {
                // Clearing the key marks F3 as handled before the modal search opens, so it is not
                // processed again afterwards.
                key = 0;
                botao->Click();
                return;
            }
    };

    // Splits a title number into prefix, parcel and suffix. Slashes and hyphens are first turned
    // into the company's separator, a hyphen by default. "1234-3/A" becomes "1234-3-A" and gives
    // 1234, 3 and A; "1234" gives only the prefix, with parcel and suffix null.
    Q_NumeroTitulo = CriaQuery(this, QStringLiteral("Q_NumeroTitulo"), QStringLiteral(R"(SELECT /*PRG #6085*/ X.SEPARADOR,
       DECODE(INSTR(X.NUMERO, X.SEPARADOR), 0, X.NUMERO, SUBSTR(X.NUMERO, 1, INSTR(X.NUMERO, X.SEPARADOR) - 1)) PREFIXO,
       DECODE(INSTR(X.NUMERO, X.SEPARADOR), 0, NULL,
              DECODE(INSTR(X.NUMERO, X.SEPARADOR, INSTR(X.NUMERO, X.SEPARADOR) + LENGTH(X.SEPARADOR)), 0,
                     SUBSTR(X.NUMERO, INSTR(X.NUMERO, X.SEPARADOR) + LENGTH(X.SEPARADOR)),
                     SUBSTR(X.NUMERO, INSTR(X.NUMERO, X.SEPARADOR) + LENGTH(X.SEPARADOR),
                            INSTR(X.NUMERO, X.SEPARADOR, INSTR(X.NUMERO, X.SEPARADOR) + LENGTH(X.SEPARADOR))
                            - INSTR(X.NUMERO, X.SEPARADOR) - LENGTH(X.SEPARADOR)))) PARCELA,
       DECODE(INSTR(X.NUMERO, X.SEPARADOR, INSTR(X.NUMERO, X.SEPARADOR) + LENGTH(X.SEPARADOR)), 0, NULL,
              SUBSTR(X.NUMERO, INSTR(X.NUMERO, X.SEPARADOR, INSTR(X.NUMERO, X.SEPARADOR) + LENGTH(X.SEPARADOR))
                               + LENGTH(X.SEPARADOR))) SUFIXO
  FROM (SELECT REPLACE(REPLACE(TRIM(T.NUMERO_TITULO), '/', NVL(P.SEPARADOR_SUFIXO_PARCELA, '-')), '-',
                       NVL(P.SEPARADOR_SUFIXO_PARCELA, '-')) NUMERO,
               NVL(P.SEPARADOR_SUFIXO_PARCELA, '-') SEPARADOR
          FROM NORIX_FIN.TITULO_RECEBER T
          LEFT JOIN NORIX_FIN.PARAMETROS P ON P.CODIGO_EMPRESA = T.CODIGO_EMPRESA
         WHERE T.SEQUENCIAL_TITULO_RECEBER = :sequencial) X)"));
    // Tells whether a proposed number is taken, within the same company, client and title kind. No
    // wildcard is added to the LIKE value, so the whole number has to match.
    Q_LocalizaTitulo = CriaQuery(this, QStringLiteral("Q_LocalizaTitulo"), QStringLiteral(R"(SELECT /*PRG #6085*/ SEQUENCIAL_TITULO_RECEBER
  FROM NORIX_FIN.TITULO_RECEBER
 WHERE NUMERO_TITULO LIKE :NUMERO_TITULO
   AND CODIGO_EMPRESA = :CODIGO_EMPRESA
   AND CODIGO_CLIENTE = :CODIGO_CLIENTE
   AND SEQUENCIAL_ESPECIE_TITULO = :SEQUENCIAL_ESPECIE_TITULO)"));
    // Finds the generated titles through the conversion items: the parameter is the key of the
    // origin title, and the rows are the destination titles of the conversions it took part in.
    // The left joins keep a title whose bank, representative or other reference is empty. The
    // order by key makes the lowest key the current row after opening.
    Q_TituloReceberGerado = CriaQuery(this, QStringLiteral("Q_TituloReceberGerado"), QStringLiteral(R"(SELECT /*PRG #6085*/ T.SEQUENCIAL_TITULO_RECEBER, T.CODIGO_EMPRESA, E.RAZAO_SOCIAL RAZAO_SOCIAL_EMPRESA,
       T.CODIGO_EMPRESA_LOCAL, EL.RAZAO_SOCIAL RAZAO_SOCIAL_EMPRESA_LOCAL, T.SEQUENCIAL_ESPECIE_TITULO,
       ET.DESCRICAO DESCRICAO_ESPECIE_TITULO, T.NUMERO_TITULO, T.CODIGO_CLIENTE, C.RAZAO_SOCIAL RAZAO_SOCIAL_CLIENTE,
       T.CODIGO_CLIENTE_EMITENTE, CE.RAZAO_SOCIAL RAZAO_SOCIAL_EMITENTE, T.CODIGO_REPRESENTANTE,
       R.RAZAO_SOCIAL RAZAO_SOCIAL_REPRESENTANTE, T.CODIGO_EMPENHO, EM.DESCRICAO DESCRICAO_EMPENHO,
       T.CODIGO_OBJETO_CUSTO, T.ID_ESPECIE_COBRANCA, EC.DESCRICAO DESCRICAO_ESPECIE_COBRANCA, T.CODIGO_BANCO,
       B.NOME NOME_BANCO, T.SEQUENCIAL_CONTA_CORRENTE, CC.NUMERO_CONTA, CC.NOME NOME_CONTA_CORRENTE,
       T.BANCO_CORRESPONDENTE, T.SEQ_CONTA_CORRESPONDENTE, T.CODIGO_INDICE, I.DESCRICAO DESCRICAO_INDICE,
       T.DATA_EMISSAO, T.DATA_VENCIMENTO_ORIGINAL, T.DATA_VENCIMENTO, T.VALOR, T.ABATIMENTO, T.DESCONTO, T.MULTA,
       T.MORA_DIARIA, SUBSTR(T.OBSERVACAO, 1, 250) OBSERVACAO,
       NORIX_FIN.PKG_TITULO_RECEBER.VALOR_ATUALIZADO(T.SEQUENCIAL_TITULO_RECEBER) VALOR_ATUALIZADO
  FROM NORIX_FIN.TITULO_RECEBER T
  LEFT JOIN NORIX_FIS.EMPRESA E ON E.CODIGO_EMPRESA = T.CODIGO_EMPRESA
  LEFT JOIN NORIX_FIS.EMPRESA EL ON EL.CODIGO_EMPRESA = T.CODIGO_EMPRESA_LOCAL
  LEFT JOIN NORIX_FIN.ESPECIE_TITULO ET ON ET.SEQUENCIAL_ESPECIE_TITULO = T.SEQUENCIAL_ESPECIE_TITULO
  LEFT JOIN NORIX_FIN.CLIENTE C ON C.CODIGO_CLIENTE = T.CODIGO_CLIENTE
  LEFT JOIN NORIX_FIN.CLIENTE CE ON CE.CODIGO_CLIENTE = T.CODIGO_CLIENTE_EMITENTE
  LEFT JOIN NORIX_FIN.REPRESENTANTE R ON R.CODIGO_REPRESENTANTE = T.CODIGO_REPRESENTANTE
  LEFT JOIN NORIX_GER.EMPENHO EM ON EM.CODIGO_EMPENHO = T.CODIGO_EMPENHO
  LEFT JOIN NORIX_FIN.ESPECIE_COBRANCA EC ON EC.ID_ESPECIE_COBRANCA = T.ID_ESPECIE_COBRANCA
  LEFT JOIN NORIX_FIN.BANCO B ON B.CODIGO_BANCO = T.CODIGO_BANCO
  LEFT JOIN NORIX_FIN.CONTA_CORRENTE CC ON CC.SEQUENCIAL_CONTA_CORRENTE = T.SEQUENCIAL_CONTA_CORRENTE
  LEFT JOIN NORIX_FIN.INDICE I ON I.CODIGO_INDICE = T.CODIGO_INDICE
 WHERE T.SEQUENCIAL_TITULO_RECEBER IN (SELECT D.SEQUENCIAL_TITULO_DESTINO
                                         FROM NORIX_FIN.ITEM_CONVERSAO_RECEBER O
                                         JOIN NORIX_FIN.ITEM_CONVERSAO_RECEBER D
                                           ON D.SEQUENCIAL_CONVERSAO = O.SEQUENCIAL_CONVERSAO
                                        WHERE O.SEQUENCIAL_TITULO_ORIGEM = :SEQUENCIAL_TITULO_RECEBER)
 ORDER BY T.SEQUENCIAL_TITULO_RECEBER)"));
    // The formats are set after each opening, when the field objects exist. FindField lets a
    // column be absent from the statement without an error. The daily interest takes four
    // decimals, as two would round small rates away.
    Q_TituloReceberGerado->AfterOpen = [](db::TDataSet& d) {
        for (const char* c : {"VALOR", "ABATIMENTO", "DESCONTO", "MULTA", "VALOR_ATUALIZADO"})
            if (db::TField* f = d.FindField(QLatin1String(c)))
                f->DisplayFormat = QStringLiteral(",0.00");
        if (db::TField* f = d.FindField(QStringLiteral("MORA_DIARIA")))
            f->DisplayFormat = QStringLiteral(",0.0000");
    };
    DS_TituloReceberGerado = CriaFonte(this, QStringLiteral("DS_TituloReceberGerado"), Q_TituloReceberGerado);
    // Any row means that a boleto is stored for the title. B_GravarClick then refuses the undo,
    // and b_imprimeClick shows the stored boleto instead of issuing another.
    Q_VerificaBoleto = CriaQuery(this, QStringLiteral("Q_VerificaBoleto"), QStringLiteral(
        "SELECT ID_TITULO_RECEBER_BOLETO FROM NORIX_FIN.TITULO_RECEBER_BOLETO WHERE SEQUENCIAL_TITULO_RECEBER = :SEQUENCIAL_TITULO_RECEBER"));
}

// Reads the current row of the list window's query, without a copy. The origin title is therefore
// whatever that query is positioned on, and moving it while this window is open would change the
// title being converted.
db::TField* TF_Titulo_Receber_Novo_Detalhe_Boleto_Complementar::Titulo(const char* nome) const
{
    return F_Titulo_Receber_Novo->Q_Titulo_Receber->FieldByName(QLatin1String(nome));
}

// The company that owns the title, not CODIGO_EMPRESA_LOCAL, which the account searches use when
// local companies are in force.
double TF_Titulo_Receber_Novo_Detalhe_Boleto_Complementar::Empresa() const
{
    return Titulo("CODIGO_EMPRESA")->AsFloat();
}

// Prepares the window for one title: the fields copy its values, the number is proposed and the
// buttons start in the state where nothing has been generated yet.
void TF_Titulo_Receber_Novo_Detalhe_Boleto_Complementar::FormShow(core::TObject* Sender)
{
    TF_Consult_Form5::FormShow(Sender);
    // Codes and descriptions come from the same record, so they agree without running the exit
    // handlers, which would clear the account and could change the bank.
    lbCliente->SetCaption(Titulo("CODIGO_CLIENTE")->AsString() + QStringLiteral(" - ")
                          + Titulo("RAZAO_SOCIAL_CLIENTE")->AsString());
    edtContaContabil->SetText(Titulo("CODIGO_EMPENHO")->AsString());
    lbContaContabil->SetCaption(Titulo("DESCRICAO_EMPENHO")->AsString());
    edtEspecieCobranca->SetText(Titulo("ID_ESPECIE_COBRANCA")->AsString());
    lbEspecieCobranca->SetCaption(Titulo("DESCRICAO_ESPECIE_COBRANCA")->AsString());
    // A correspondent bank takes precedence over the title's own one. Bank, number, name and
    // account key have to come from the same side, because the save checks that the account
    // belongs to the bank.
    if (!Titulo("BANCO_CORRESPONDENTE")->IsNull()) {
        edtBanco->SetText(Titulo("BANCO_CORRESPONDENTE")->AsString());
        lbBanco->SetCaption(Titulo("NOME_BANCO_CORRESPONDENTE")->AsString());
        edtContaCorrente->SetText(Titulo("NUMERO_CONTA_CORRES")->AsString());
        lbContaCorrente->SetCaption(Titulo("NOME_CONTA_CORRES")->AsString());
        // The number in the edit is for reading; this key is what identifies the account and what
        // the save sends, as one number can occur in several accounts.
        v_sequencial_conta_corrente = Titulo("SEQ_CONTA_CORRESPONDENTE")->AsFloat();
    } else {
        edtBanco->SetText(Titulo("CODIGO_BANCO")->AsString());
        lbBanco->SetCaption(Titulo("NOME_BANCO")->AsString());
        edtContaCorrente->SetText(Titulo("NUMERO_CONTA")->AsString());
        lbContaCorrente->SetCaption(Titulo("NOME_CONTA_CORRENTE")->AsString());
        v_sequencial_conta_corrente = Titulo("SEQUENCIAL_CONTA_CORRENTE")->AsFloat();
    }
    MostraValor();
    // The server's date is used, so a wrong workstation clock does not matter. Its time is
    // dropped, otherwise a title due today at midnight would compare as overdue.
    const core::TDateTime hoje(DataHoraServidor().dateOnly());
    const core::TDateTime vencimento = Titulo("DATA_VENCIMENTO")->AsDateTime();
    // An overdue title gets today's date: due on the 10th and opened on the 15th, it proposes the
    // 15th. A due date of today or later is kept.
    edtDataVencimento->SetDate(vencimento.value < hoje.value ? hoje : vencimento);
    // The proposal is only a starting value: the edit stays open, and B_GravarClick sends the text
    // of the edit, not this member.
    v_numero_titulo = PropoeNumero();
    edtTitulo->SetText(v_numero_titulo);
    // Detail and boleto need a generated title, so both stay closed until B_GravarClick finds one.
    b_detalhe->SetEnabled(false);
    b_imprime->SetEnabled(false);
    B_Gravar->SetEnabled(true);
}

// Shows the amount of the chosen option. The index tested here must agree with the one
// B_GravarClick turns into p_tipo_valor, or the amount shown would differ from the one asked for.
void TF_Titulo_Receber_Novo_Detalhe_Boleto_Complementar::MostraValor()
{
    const char* coluna = cxRadioGroupValor->ItemIndex() == 1 ? "VALOR_ATUALIZADO" : "VALOR_ABERTO";
    txtValor->SetCaption(core::FormatFloat(QStringLiteral("###,###,##0.00"), Titulo(coluna)->AsFloat()));
}

void TF_Titulo_Receber_Novo_Detalhe_Boleto_Complementar::cxRadioGroupValorClick(core::TObject*)
{
    MostraValor();
}

// Looks for the next free parcel number by following the chain of titles already numbered,
// starting from the origin title.
QString TF_Titulo_Receber_Novo_Detalhe_Boleto_Complementar::PropoeNumero()
{
    // Derives the number that follows a given title's. It rereads the title through
    // Q_NumeroTitulo, so it works for the origin and for a title found on the way.
    const auto proposta = [&](double titulo) {
        Q_NumeroTitulo->Close();
        Q_NumeroTitulo->ParamByName(QStringLiteral("sequencial"))->SetAsFloat(titulo);
        Q_NumeroTitulo->Open();
        bool ok = false;
        const int parcela = Q_NumeroTitulo->FieldByName(QStringLiteral("PARCELA"))->AsString().trimmed().toInt(&ok);
        // A missing or non-numeric parcel counts as the first, so "1234" proposes parcel 2, and
        // "1234-3" proposes parcel 4.
        const int nova = (ok ? parcela : 1) + 1;
        QString prefixo = Q_NumeroTitulo->FieldByName(QStringLiteral("PREFIXO"))->AsString().trimmed();
        // A number that starts with its separator has no prefix; the new parcel number then stands
        // in for it, so the formatter does not receive an empty prefix.
        if (prefixo.isEmpty())
            prefixo = QString::number(nova);
        QString numero = FormataNumeroTituloReceber(prefixo, QString(), QString(), nova, Empresa());
        const QString sufixo = Q_NumeroTitulo->FieldByName(QStringLiteral("SUFIXO"))->AsString().trimmed();
        // The suffix is carried over, so a title ending in suffix A proposes a number that ends in
        // "/A" as well.
        if (!sufixo.isEmpty())
            numero += QStringLiteral("/") + sufixo;
        return numero;
    };
    QString numero = proposta(Titulo("CHAVE")->AsFloat());
    // The limit ends the search if the numbers never reach a free one. After 1000 lookups the last
    // proposal is returned without having been looked up.
    for (int tentativas = 0; tentativas < 1000; ++tentativas) {
        Q_LocalizaTitulo->Close();
        Q_LocalizaTitulo->ParamByName(QStringLiteral("NUMERO_TITULO"))->SetAsString(numero);
        Q_LocalizaTitulo->ParamByName(QStringLiteral("CODIGO_EMPRESA"))->SetAsFloat(Empresa());
        Q_LocalizaTitulo->ParamByName(QStringLiteral("CODIGO_CLIENTE"))->SetAsFloat(Titulo("CODIGO_CLIENTE")->AsFloat());
        Q_LocalizaTitulo->ParamByName(QStringLiteral("SEQUENCIAL_ESPECIE_TITULO"))
            ->SetAsFloat(Titulo("SEQUENCIAL_ESPECIE_TITULO")->AsFloat());
        Q_LocalizaTitulo->Open();
        if (Q_LocalizaTitulo->IsEmpty())
            break;
        // Continues from the title that holds the number: if parcel 2 is taken, that title is read
        // as parcel 2 and the next proposal is parcel 3.
        numero = proposta(Q_LocalizaTitulo->Fields(0)->AsFloat());
    }
    return numero;
}

// Gives the remittance type of the account the title is charged through. The inner join means that
// a title without an account gives an empty string, just as an unknown title does.
QString TF_Titulo_Receber_Novo_Detalhe_Boleto_Complementar::TipoParametrizacao(double ATituloReceber)
{
    // Created without an owner component, so the Owned holder alone frees the query when the
    // method returns or throws.
    core::Owned<db::TQuery> q(CriaQuery(nullptr, QStringLiteral("Q_TipoParametrizacao"), QStringLiteral(R"(SELECT CC.TIPO_REMESSA
  FROM NORIX_FIN.TITULO_RECEBER T
  JOIN NORIX_FIN.CONTA_CORRENTE CC ON CC.SEQUENCIAL_CONTA_CORRENTE = T.SEQUENCIAL_CONTA_CORRENTE
 WHERE T.SEQUENCIAL_TITULO_RECEBER = :TITULO)")));
    q->ParamByName(QStringLiteral("TITULO"))->SetAsFloat(ATituloReceber);
    q->Open();
    return q->IsEmpty() ? QString() : q->Fields(0)->AsString().trimmed();
}

// --- searches

void TF_Titulo_Receber_Novo_Detalhe_Boleto_Complementar::btnContaContabilClick(core::TObject*)
{
    // With a unified chart of accounts, the search is narrowed to codes that exist as accounts
    // without children, in the title's company or in a company that has it as a branch.
    const bool unificado = F_Titulo_Receber_Novo_Detalhe->plano_contas_unificado != 0;
    QString sql = QStringLiteral(
        "SELECT /*PRG #6085*/ E.DESCRICAO \"Descrição\", E.CODIGO_EMPENHO \"Código\" FROM NORIX_GER.EMPENHO E\n"
        "  JOIN NORIX_GER.GRUPO_EMPENHO G ON G.CODIGO_GRUPO_EMPENHO = E.CODIGO_GRUPO_EMPENHO\n"
        " WHERE G.TIPO IN ('R', 'I') AND E.ATIVO = 1 AND E.TIPO_EMPENHO_FINANCEIRO = 1");
    if (unificado)
        sql += QStringLiteral(
            "\n   AND EXISTS (SELECT 1 FROM NORIX_FIS.CONTA_CONTABIL C WHERE C.CONTA = E.CODIGO_EMPENHO\n"
            "                 AND (C.CODIGO_EMPRESA = :EMPRESA OR C.CODIGO_EMPRESA IN (SELECT F.CODIGO_EMPRESA FROM NORIX_FIS.FILIAL F\n"
            "                                                                      WHERE F.CODIGO_EMPRESA_FILIAL = :EMPRESA))\n"
            "                 AND NORIX_FIS.PKG_CONTA_CONTABIL.POSSUI_FILHOS(C.CODIGO_CONTA_CONTABIL) = 0)");
    sql += QStringLiteral("\n ORDER BY 2");
    // The dialog writes its own statement around this one: the company is bound on every opening.
    db::TQuery* busca = F_PesquisaGlobal5->Query;
    // The query belongs to the shared search dialog, so its handler is kept and put back after the
    // search; otherwise later searches from other windows would run with this company binding.
    const auto antes = busca->BeforeOpen;
    // Taken by value before the lambda is built, so the handler does not have to read the title
    // again while the dialog is opening.
    const double empresa = Empresa();
    // Without the unified chart the statement has no EMPRESA parameter, and the dialog's own
    // handler stays in place.
    if (unificado)
        busca->BeforeOpen = [empresa](db::TDataSet& d) {
            // The parameter is looked up with a null check, because the statement that is opened
            // is the dialog's and need not carry it. The type is set before the value so that it
            // is bound as a number.
            if (db::TParam* p = static_cast<db::TQuery&>(d).Params().FindParam(QStringLiteral("EMPRESA"))) {
                p->DataType = db::ftFloat;
                p->SetValue(empresa);
            }
        };
    QVariant v;
    // The previous handler is restored on both ways out, and the exception goes on to the caller
    // unchanged.
    try {
        v = F_PesquisaGlobal5->Open(sql, 2, 1, 1, pgWordSearch);
    } catch (...) {
        busca->BeforeOpen = antes;
        throw;
    }
    busca->BeforeOpen = antes;
    if (!Escolhido(v))
        return;
    edtContaContabil->SetText(v.toString());
    // Setting the text does not move the focus, so the exit handler is called by hand to fill the
    // description and check the code.
    edtContaContabilExit(edtContaContabil);
}

void TF_Titulo_Receber_Novo_Detalhe_Boleto_Complementar::btnEspecieCobrancaClick(core::TObject*)
{
    // The returned value is the code that goes into the edit; the exit handler called below then
    // applies the bank rules of the chosen kind.
    const QVariant v = F_PesquisaGlobal5->Open(QStringLiteral(
        "SELECT /*PRG #6085*/ E.DESCRICAO \"Descrição\", E.ID_ESPECIE_COBRANCA \"Código\", E.TIPO \"Tipo\"\n"
        "  FROM NORIX_FIN.ESPECIE_COBRANCA E"),
        2, 1, 1, pgWordSearch);
    if (!Escolhido(v))
        return;
    edtEspecieCobranca->SetText(v.toString());
    edtEspecieCobrancaExit(edtEspecieCobranca);
}

void TF_Titulo_Receber_Novo_Detalhe_Boleto_Complementar::btnBancoClick(core::TObject*)
{
    // A speed button does not take the focus, so the edit's OnEnter may not have run. The bank is
    // recorded here, before the search replaces it, for edtBancoExit to compare.
    edtBancoEnter(edtBanco);
    const QVariant v = F_PesquisaGlobal5->Open(QStringLiteral(
        "SELECT /*PRG #6085*/ B.NOME \"Nome\", B.CODIGO_BANCO \"Código\" FROM NORIX_FIN.BANCO B"), 2, 1, 1, pgWordSearch);
    if (!Escolhido(v))
        return;
    edtBanco->SetText(v.toString());
    edtBancoExit(edtBanco);
}

// Searches the accounts of the bank typed in the window. The local company is passed as a filter
// only when the detail window works with local companies; otherwise a null is passed.
// `colunaRetorno` selects the column that comes back.
QVariant TF_Titulo_Receber_Novo_Detalhe_Boleto_Complementar::pesquisaContaCorrente(int colunaRetorno)
{
    return TF_Titulo_Receber_Novo_Detalhe::PesquisaContaDoBanco(
        Numero(edtBanco->Text()),
        F_Titulo_Receber_Novo_Detalhe->nUtilizaEmpresaLocal == 1 ? Titulo("CODIGO_EMPRESA_LOCAL")->Value() : QVariant(),
        colunaRetorno);
}

void TF_Titulo_Receber_Novo_Detalhe_Boleto_Complementar::btnContaCorrenteClick(core::TObject*)
{
    // Column 5 brings the account's key, which is why the result can be used below to look up
    // number and name in CONTA_CORRENTE.
    const QVariant v = pesquisaContaCorrente(5);
    if (!Escolhido(v))
        return;
    // The key is set together with number and name, so the three describe the same account. The
    // exit handler is not called, since looking the number up again could match several accounts.
    v_sequencial_conta_corrente = v.toDouble();
    edtContaCorrente->SetText(Busca("NORIX_FIN.CONTA_CORRENTE", "NUMERO_CONTA", "SEQUENCIAL_CONTA_CORRENTE", v).toString());
    lbContaCorrente->SetCaption(Busca("NORIX_FIN.CONTA_CORRENTE", "NOME", "SEQUENCIAL_CONTA_CORRENTE", v).toString());
}

// --- exits

void TF_Titulo_Receber_Novo_Detalhe_Boleto_Complementar::edtContaContabilExit(core::TObject*)
{
    const QString codigo = edtContaContabil->Text().trimmed();
    if (codigo.isEmpty())
        return;
    // The description is shown before the checks, so the user can see which account a warning
    // refers to.
    lbContaContabil->SetCaption(Busca("NORIX_GER.EMPENHO", "DESCRICAO", "CODIGO_EMPENHO", codigo).toString());
    // With the unified chart, the code must also exist as an account of the title's company or of
    // a company that has it as a branch. A code outside that chart gives no row and gets the same
    // warning as a deactivated one.
    if (F_Titulo_Receber_Novo_Detalhe->plano_contas_unificado != 0) {
        core::Owned<db::TQuery> q(CriaQuery(nullptr, QStringLiteral("Q_Conta"), QStringLiteral(R"(SELECT E.ATIVO, E.TIPO_EMPENHO_FINANCEIRO
  FROM NORIX_GER.EMPENHO E JOIN NORIX_FIS.CONTA_CONTABIL C ON C.CONTA = E.CODIGO_EMPENHO
 WHERE E.CODIGO_EMPENHO = :EMPENHO
   AND (C.CODIGO_EMPRESA = :EMPRESA OR C.CODIGO_EMPRESA IN (SELECT F.CODIGO_EMPRESA FROM NORIX_FIS.FILIAL F
                                                             WHERE F.CODIGO_EMPRESA_FILIAL = :EMPRESA)))")));
        q->ParamByName(QStringLiteral("EMPENHO"))->SetAsString(codigo);
        q->ParamByName(QStringLiteral("EMPRESA"))->SetAsFloat(Empresa());
        q->Open();
        if (q->IsEmpty() || q->FieldByName(QStringLiteral("ATIVO"))->AsInteger() == 0)
            Aviso(QStringLiteral("Conta Contábil Desativada!!"), edtContaContabil);
        if (q->FieldByName(QStringLiteral("TIPO_EMPENHO_FINANCEIRO"))->AsInteger() == 0)
            Aviso(QStringLiteral("Conta Contábil não ativada para Financeiro!!"), edtContaContabil);
        return;
    }
    // Without the unified chart the flags are read straight from EMPENHO. A null result converts
    // to 0, so an empty flag counts as inactive.
    if (Busca("NORIX_GER.EMPENHO", "ATIVO", "CODIGO_EMPENHO", codigo).toInt() == 0)
        Aviso(QStringLiteral("Empenho Desativado!!"), edtContaContabil);
    if (Busca("NORIX_GER.EMPENHO", "TIPO_EMPENHO_FINANCEIRO", "CODIGO_EMPENHO", codigo).toInt() == 0)
        Aviso(QStringLiteral("Empenho não ativado para Financeiro!!"), edtContaContabil);
}

// Applies the charging kind: it shows the description, drops the account and decides whether the
// bank is imposed by the kind or left to the user.
void TF_Titulo_Receber_Novo_Detalhe_Boleto_Complementar::edtEspecieCobrancaExit(core::TObject*)
{
    const QVariant especie = Numero(edtEspecieCobranca->Text());
    const QString descricao = especie.isNull()
                                  ? QString()
                                  : Busca("NORIX_FIN.ESPECIE_COBRANCA", "DESCRICAO", "ID_ESPECIE_COBRANCA", especie).toString();
    lbEspecieCobranca->SetCaption(descricao.isEmpty() && especie.isNull() ? QStringLiteral("< Todos >") : descricao);
    // The bank may change below, and an account of the former bank would be refused at the save.
    // The key is cleared with the texts, so no hidden account remains behind an empty field.
    edtContaCorrente->Clear();
    lbContaCorrente->SetCaption(QString());
    v_sequencial_conta_corrente = 0;
    const bool cobranca =
        !especie.isNull()
        && Busca("NORIX_FIN.ESPECIE_COBRANCA", "TIPO", "ID_ESPECIE_COBRANCA", especie).toString() == QLatin1String("CO");
    // A "CO" kind brings its own bank and locks the field. A title with a correspondent bank is
    // exempt, because FormShow has filled the field with that one.
    if (cobranca && Titulo("BANCO_CORRESPONDENTE")->IsNull()) {
        // Enter and exit are called around the assignment as if the user had typed the bank.
        // Without the first call, edtBancoExit would compare with an older bank and could misjudge
        // whether it changed.
        edtBancoEnter(edtBanco);
        edtBanco->SetText(Busca("NORIX_FIN.ESPECIE_COBRANCA", "CODIGO_BANCO", "ID_ESPECIE_COBRANCA", especie).toString());
        edtBancoExit(edtBanco);
        edtBanco->SetEnabled(false);
        btnBanco->SetEnabled(false);
    } else {
        // Opens the field again, as an earlier kind may have locked it.
        edtBanco->SetEnabled(true);
        btnBanco->SetEnabled(true);
    }
}

// Remembers the bank before an edit, so that edtBancoExit can tell a real change from merely
// passing through the field. An empty field is remembered as 0.
void TF_Titulo_Receber_Novo_Detalhe_Boleto_Complementar::edtBancoEnter(core::TObject*)
{
    OldCodBanco = Numero(edtBanco->Text()).toDouble();
}

// Checks the bank, shows its name and, where configured, proposes its default account.
void TF_Titulo_Receber_Novo_Detalhe_Boleto_Complementar::edtBancoExit(core::TObject*)
{
    const QVariant banco = Numero(edtBanco->Text());
    NewCodBanco = banco.toDouble();
    // Empty, non-numeric and zero all mean no bank: the name is cleared and no lookup is made.
    if (NewCodBanco == 0) {
        lbBanco->SetCaption(QString());
        return;
    }
    const QVariant nome = Busca("NORIX_FIN.BANCO", "NOME", "CODIGO_BANCO", banco);
    if (nome.isNull())
        Aviso(QStringLiteral("Banco inválido! Verifique!"), edtBanco);
    lbBanco->SetCaption(nome.toString());
    // The default account is proposed only when the configuration asks for it and the bank has
    // really changed. Passing through with the same bank keeps an account picked by hand.
    if (LeConfiguracao(QStringLiteral("CONTA_CORRENTE_TITULO_RECEBER")).toInt() != 1 || NewCodBanco == OldCodBanco)
        return;
    const auto [conta, numero] = TF_Titulo_Receber_Novo_Detalhe::ContaPadraoDoBanco(
        NewCodBanco, F_Titulo_Receber_Novo_Detalhe->nUtilizaEmpresaLocal == 1 ? Titulo("CODIGO_EMPRESA")->Value() : QVariant());
    // A bank without a default account leaves the account field as it is; B_GravarClick still
    // checks that the account belongs to the bank.
    if (numero.toString().isEmpty())
        return;
    v_sequencial_conta_corrente = conta.toDouble();
    edtContaCorrente->SetText(numero.toString());
    lbContaCorrente->SetCaption(Busca("NORIX_FIN.CONTA_CORRENTE", "NOME", "SEQUENCIAL_CONTA_CORRENTE", conta).toString());
}

// The number is looked up among the accounts of the bank chosen here, never of another bank.
void TF_Titulo_Receber_Novo_Detalhe_Boleto_Complementar::edtContaCorrenteExit(core::TObject*)
{
    const QString numero = edtContaCorrente->Text().trimmed();
    // Empties key, number and name together, since a key left behind would be sent at the save
    // although the field looks empty.
    const auto limpa = [&] {
        v_sequencial_conta_corrente = 0;
        edtContaCorrente->Clear();
        lbContaCorrente->SetCaption(QString());
    };
    // A typed "0" counts as no account, just like an empty field.
    if (numero.isEmpty() || numero == QLatin1String("0")) {
        limpa();
        return;
    }
    try {
        const auto contas = TF_Titulo_Receber_Novo_Detalhe::ContasDoBanco(
            Numero(edtBanco->Text()), numero,
            F_Titulo_Receber_Novo_Detalhe->nUtilizaEmpresaLocal == 1 ? Titulo("CODIGO_EMPRESA_LOCAL")->Value() : QVariant());
        // One match is taken directly. No match sets the key to 0 and clears the name but keeps
        // the typed number, so the user can correct it.
        if (contas.size() < 2) {
            v_sequencial_conta_corrente = contas.isEmpty() ? 0 : contas[0].first.toDouble();
            lbContaCorrente->SetCaption(contas.isEmpty() ? QString() : contas[0].second.toString());
            return;
        }
        ui::MessageDlg(QStringLiteral("Existem várias contas correntes com o número informado..\r Informe a conta corrente "
                                      "desejada na pesquisa a seguir!"),
                       ui::mtWarning, {ui::mbOK});
        // The number alone cannot decide between several accounts, so the user picks one and its
        // key comes back. Cancelling clears the field, leaving no account chosen by chance.
        const QVariant escolhida = pesquisaContaCorrente(5);
        if (!Escolhido(escolhida)) {
            limpa();
            return;
        }
        v_sequencial_conta_corrente = escolhida.toDouble();
        lbContaCorrente->SetCaption(Busca("NORIX_FIN.CONTA_CORRENTE", "NOME", "SEQUENCIAL_CONTA_CORRENTE", escolhida).toString());
    } catch (const core::EAbort&) {
        // An abort goes on to the caller. Handlers are tried in order, so this one has to stay
        // ahead of the general one, which ends the error here.
        throw;
    } catch (const std::exception&) {
        // Another failure during the lookup leaves no account selected rather than the key of an
        // earlier one.
        limpa();
    }
}

// --- generating and undoing

void TF_Titulo_Receber_Novo_Detalhe_Boleto_Complementar::AbreGerado()
{
    // Closes and reopens with the origin title's key, so the rows reflect what the package has
    // just created or removed. An empty result means that no generated title exists.
    Q_TituloReceberGerado->Close();
    Q_TituloReceberGerado->ParamByName(QStringLiteral("SEQUENCIAL_TITULO_RECEBER"))->SetAsFloat(Titulo("CHAVE")->AsFloat());
    Q_TituloReceberGerado->Open();
}

// One button for two operations: it generates the complementary title, and once one exists it
// undoes it. In both cases success is judged by rereading the database, not by the call having
// returned.
void TF_Titulo_Receber_Novo_Detalhe_Boleto_Complementar::B_GravarClick(core::TObject*)
{
    const double chave = Titulo("CHAVE")->AsFloat();
    // The caption is the state of the window. The text, ampersand included, must match the one set
    // in the constructor and after an undo, or the click would go to the undo branch.
    if (B_Gravar->Caption() == QLatin1String("&Gravar")) {
        const QVariant banco = Numero(edtBanco->Text());
        // The bank is checked again here, since the save must not depend on the exit handlers
        // having run for the current text.
        if (banco.isNull() || Busca("NORIX_FIN.BANCO", "CODIGO_BANCO", "CODIGO_BANCO", banco).isNull())
            Aviso(QStringLiteral("Banco inválido! Verifique!"), edtBanco);
        const auto contas = TF_Titulo_Receber_Novo_Detalhe::ContasDoBanco(
            banco, edtContaCorrente->Text().trimmed(),
            F_Titulo_Receber_Novo_Detalhe->nUtilizaEmpresaLocal == 1 ? Titulo("CODIGO_EMPRESA_LOCAL")->Value() : QVariant());
        // The stored key must be among the accounts that match both bank and number. If the number
        // gives keys 12 and 15 and the stored key is 9, left from another bank, the save is
        // refused.
        const bool daConta = std::any_of(contas.begin(), contas.end(), [&](const auto& c) {
            return c.first.toDouble() == v_sequencial_conta_corrente;
        });
        if (!daConta)
            Aviso(QStringLiteral("Número da conta inválido ou não pertence ao Banco! Verifique!"), edtContaCorrente);
        // The block commits by itself, so the new title is permanent once ExecSQL returns; a later
        // cancel in this window does not take it back, only the undo does.
        core::Owned<db::TQuery> q(CriaQuery(nullptr, QStringLiteral("Q_GeraComplementar"), QStringLiteral(R"(BEGIN
  norix_fin.pkg_titulo_receber.gera_titulo_complementar(p_sequencial_titulo_receber => :p_sequencial_titulo_receber,
                                                        p_numero_titulo => :p_numero_titulo,
                                                        p_conta_contabil => :p_conta_contabil,
                                                        p_especie_cobranca => :p_especie_cobranca,
                                                        p_banco => :p_banco,
                                                        p_conta_corrente => :p_conta_corrente,
                                                        p_data_vencimento => :p_data_vencimento,
                                                        p_origem_processo => :p_origem_processo,
                                                        p_tipo_valor => :p_tipo_valor);
  COMMIT;
END;)")));
        q->ParamByName(QStringLiteral("p_sequencial_titulo_receber"))->SetAsFloat(chave);
        q->ParamByName(QStringLiteral("p_numero_titulo"))->SetAsString(edtTitulo->Text().trimmed());
        q->ParamByName(QStringLiteral("p_conta_contabil"))->SetAsString(edtContaContabil->Text().trimmed());
        // The type is set explicitly because the value may be null when no kind is typed, and a
        // null carries no type of its own.
        q->ParamByName(QStringLiteral("p_especie_cobranca"))->DataType = db::ftFloat;
        q->ParamByName(QStringLiteral("p_especie_cobranca"))->SetValue(Numero(edtEspecieCobranca->Text()));
        q->ParamByName(QStringLiteral("p_banco"))->SetAsFloat(banco.toDouble());
        q->ParamByName(QStringLiteral("p_conta_corrente"))->SetAsFloat(v_sequencial_conta_corrente);
        q->ParamByName(QStringLiteral("p_data_vencimento"))->SetAsDateTime(edtDataVencimento->Date());
        q->ParamByName(QStringLiteral("p_origem_processo"))->SetAsString(v_origem_processo);
        // "Atualizado" sends VT and "Aberto" sends VA, following the same index as the amount
        // shown by MostraValor.
        q->ParamByName(QStringLiteral("p_tipo_valor"))->SetAsString(cxRadioGroupValor->ItemIndex() == 1 ? QStringLiteral("VT")
                                                                                                       : QStringLiteral("VA"));
        // If this raises, the lines below are skipped: the button stays on save, and detail and
        // boleto stay closed.
        q->ExecSQL();
        AbreGerado();
        // The window changes to undo only if a generated title is really found. Otherwise no
        // message appears and the button still saves.
        if (!Q_TituloReceberGerado->IsEmpty()) {
            ui::MessageDlg(QStringLiteral("Conversão realizada com sucesso! Gerado a Chave ")
                               + Q_TituloReceberGerado->FieldByName(QStringLiteral("SEQUENCIAL_TITULO_RECEBER"))->AsString(),
                           ui::mtInformation, {ui::mbOK});
            B_Gravar->SetCaption(QStringLiteral("&Desfazer"));
            b_detalhe->SetEnabled(true);
            b_imprime->SetEnabled(true);
        }
        return;
    }
    if (ui::MessageDlg(QStringLiteral("Deseja realmente desfazer a Conversão do Título?"), ui::mtConfirmation,
                       {ui::mbYes, ui::mbNo})
        != ui::mrYes)
        return;
    // Reread before the check, so that the boleto is looked up for the title that exists now.
    AbreGerado();
    Q_VerificaBoleto->Close();
    Q_VerificaBoleto->ParamByName(QStringLiteral("SEQUENCIAL_TITULO_RECEBER"))
        ->SetAsFloat(Q_TituloReceberGerado->FieldByName(QStringLiteral("SEQUENCIAL_TITULO_RECEBER"))->AsFloat());
    Q_VerificaBoleto->Open();
    // A title with a stored boleto is not removed, as that boleto would be left without its title.
    if (!Q_VerificaBoleto->IsEmpty()) {
        ui::MessageDlg(QStringLiteral("Operação não permitida o boleto já foi impresso!"), ui::mtError, {ui::mbOK});
        return;
    }
    core::Owned<db::TQuery> q(CriaQuery(nullptr, QStringLiteral("Q_ExcluiComplementar"), QStringLiteral(R"(BEGIN
  norix_fin.pkg_titulo_receber.exclui_titulo_complementar(p_sequencial_titulo_receber => :p_sequencial_titulo_receber);
  COMMIT;
END;)")));
    // The package receives the key of the origin title, the same one used to generate, and not the
    // key of the generated title.
    q->ParamByName(QStringLiteral("p_sequencial_titulo_receber"))->SetAsFloat(chave);
    q->ExecSQL();
    AbreGerado();
    // The window returns to save mode only once the generated title is gone. While rows remain it
    // stays on undo, and no success message is shown.
    if (Q_TituloReceberGerado->IsEmpty()) {
        ui::MessageDlg(QStringLiteral("Conversão desfeita com sucesso!"), ui::mtInformation, {ui::mbOK});
        B_Gravar->SetCaption(QStringLiteral("&Gravar"));
        b_detalhe->SetEnabled(false);
        b_imprime->SetEnabled(false);
    }
}

// The detail window displays the rows opened here through the shared data source. It is modal and
// is freed on return, so the query stays in place while it is shown.
void TF_Titulo_Receber_Novo_Detalhe_Boleto_Complementar::b_detalheClick(core::TObject*)
{
    AbreGerado();
    core::Owned<TF_Titulo_Receber_Novo_Detalhe_Boleto_Visualiza> janela(
        core::Create<TF_Titulo_Receber_Novo_Detalhe_Boleto_Visualiza>(this, DS_TituloReceberGerado));
    janela->ShowModal();
}

// Shows the stored boleto of the generated title if there is one; otherwise it checks the account
// and opens the issue window.
void TF_Titulo_Receber_Novo_Detalhe_Boleto_Complementar::b_imprimeClick(core::TObject*)
{
    AbreGerado();
    if (Q_TituloReceberGerado->IsEmpty())
        return;
    const auto gerado = [&](const char* nome) { return Q_TituloReceberGerado->FieldByName(QLatin1String(nome)); };
    const double titulo = gerado("SEQUENCIAL_TITULO_RECEBER")->AsFloat();
    Q_VerificaBoleto->Close();
    Q_VerificaBoleto->ParamByName(QStringLiteral("SEQUENCIAL_TITULO_RECEBER"))->SetAsFloat(titulo);
    Q_VerificaBoleto->Open();
    if (!Q_VerificaBoleto->IsEmpty()) {
        // A stored boleto is shown as the engine keeps it, whichever way its account registers.
        core::Owned<TF_eDocImpressaoBoleto> emissao(core::Create<TF_eDocImpressaoBoleto>(this));
        emissao->Empresa = Empresa();
        emissao->ImprimeBoletoGerado(titulo, true);
        return;
    }
    // The correspondent account, when filled, is the one passed to the check below; otherwise the
    // title's own account is used. FormShow gives the same precedence.
    const double conta = gerado("SEQ_CONTA_CORRESPONDENTE")->IsNull() ? gerado("SEQUENCIAL_CONTA_CORRENTE")->AsFloat()
                                                                       : gerado("SEQ_CONTA_CORRESPONDENTE")->AsFloat();
    // A false result ends the operation before the issue window is created. The account key is
    // held as a double and is cut to a whole number for the call.
    if (!BoletoHomologado(gerado("NUMERO_CONTA")->AsString(), true, double(gerado("ID_ESPECIE_COBRANCA")->AsInteger()),
                          double(qint64(conta))))
        return;
    const int descontoAbatimento = Busca("NORIX_VEN.PARAMETROS", "DESCONTO_ABATIMENTO_BOLETO", "CODIGO_EMPRESA", Empresa()).toInt();
    core::Owned<TF_Titulo_Receber_Novo_Detalhe_Boleto> janela(core::Create<TF_Titulo_Receber_Novo_Detalhe_Boleto>(this));
    janela->setSequencialTitulo(titulo);
    // A parameter value of 1 passes true, which the header describes as the restricted choice,
    // original value without base date. Another value, or a null one, leaves the choice open.
    janela->habilitaOpcaoValorDocumento(descontoAbatimento == 1);
    janela->ShowModal();
}

// Closes the result sets before the base class does its own closing; the next opening runs them
// again with the title current at that time.
void TF_Titulo_Receber_Novo_Detalhe_Boleto_Complementar::FormClose(core::TObject* Sender, ui::TCloseAction& Action)
{
    Q_TituloReceberGerado->Close();
    Q_VerificaBoleto->Close();
    Q_NumeroTitulo->Close();
    TF_Consult_Form5::FormClose(Sender, Action);
}

// --- the generated title

TF_Titulo_Receber_Novo_Detalhe_Boleto_Visualiza::TF_Titulo_Receber_Novo_Detalhe_Boleto_Visualiza(core::TComponent* owner,
                                                                                                 db::TDataSource* gerado)
    : TF_Consult_Form5(owner)
{
    // The data source is passed in by the window that owns it, so this window must not outlive
    // that one. Its caller shows it modally and frees it right after.
    SetName(QStringLiteral("F_Titulo_Receber_Novo_Detalhe_Boleto_Visualiza"));
    SetCaption(QStringLiteral("Detalhes Título Receber"));
    Font()->SetColor(ui::clWindowText);
    SetClientWidth(700);
    SetClientHeight(330);
    // The base class brings these buttons, but a read-only view of a single title has nothing to
    // search, detail or print.
    B_Localiza->SetVisible(false);
    b_detalhe->SetVisible(false);
    b_imprime->SetVisible(false);
    ui::TPanel* p = CriaPainel(this, this, QStringLiteral("Panel1"), ui::alClient, 0);
    // Each row gives control name, column, caption, left, top and width. Columns must exist in
    // Q_TituloReceberGerado under these aliases. Neighbours are 8 pixels apart: the first field
    // starts at 12 and is 80 wide, so the next starts at 100. Lines are 40 pixels apart.
    CriaCamposSomenteLeitura(this, p, gerado, {
        {"DBEdit_Chave", "SEQUENCIAL_TITULO_RECEBER", "Chave", 12, 26, 80},
        {"DBEdit_EmpresaLocal", "RAZAO_SOCIAL_EMPRESA_LOCAL", "Empresa Local", 100, 26, 200},
        {"DBEdit_Empresa", "RAZAO_SOCIAL_EMPRESA", "Empresa", 308, 26, 200},
        {"DBEdit_Especie", "DESCRICAO_ESPECIE_TITULO", "Espécie", 516, 26, 170},
        {"DBEdit_Numero", "NUMERO_TITULO", "Número", 12, 66, 120},
        {"DBEdit_Cliente", "RAZAO_SOCIAL_CLIENTE", "Cliente", 140, 66, 260},
        {"DBEdit_Emitente", "RAZAO_SOCIAL_EMITENTE", "Emitente", 408, 66, 278},
        {"DBEdit_Agente", "RAZAO_SOCIAL_REPRESENTANTE", "Agente", 12, 106, 250},
        {"DBEdit_Empenho", "DESCRICAO_EMPENHO", "Empenho", 270, 106, 200},
        {"DBEdit_EspecieCobranca", "DESCRICAO_ESPECIE_COBRANCA", "Espécie Cobrança", 478, 106, 208},
        {"DBEdit_Banco", "NOME_BANCO", "Banco", 12, 146, 200},
        {"DBEdit_ObjetoCusto", "CODIGO_OBJETO_CUSTO", "Objeto Custo", 220, 146, 90},
        {"DBEdit_Conta", "NOME_CONTA_CORRENTE", "Conta Corrente", 318, 146, 250},
        {"DBEdit_Emissao", "DATA_EMISSAO", "Emissão", 12, 186, 100},
        {"DBEdit_VencimentoOriginal", "DATA_VENCIMENTO_ORIGINAL", "Vencimento Original", 120, 186, 120},
        {"DBEdit_Vencimento", "DATA_VENCIMENTO", "Vencimento", 248, 186, 100},
        {"DBEdit_Moeda", "DESCRICAO_INDICE", "Moeda", 356, 186, 150},
        {"DBEdit_Valor", "VALOR", "Valor", 12, 226, 100},
        {"DBEdit_Desconto", "DESCONTO", "Desconto", 120, 226, 90},
        {"DBEdit_Multa", "MULTA", "Multa", 218, 226, 90},
        {"DBEdit_Mora", "MORA_DIARIA", "Mora Diária", 316, 226, 90},
        {"DBEdit_ValorAtualizado", "VALOR_ATUALIZADO", "Valor Atualizado", 414, 226, 110},
    });
}
