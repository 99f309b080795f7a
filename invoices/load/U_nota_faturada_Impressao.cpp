// The print buttons of the load invoice list: the nota fiscal (checks of the selection, the first
// form number, the NF-e text export of the selected invoices, the document without fiscal validity
// previewed and marked printed once it prints, the configured print routine) and the duplicata.
#include "edoc/export/U_NFe.h"
#include "framework/Componentes.h"
#include "framework/U_Preview.h"
#include "globals/RotinasConfiguradas.h"
#include "globals/U_NORIX.h"
#include "invoices/load/U_Faturamento_Mensagem.h"
#include "invoices/load/U_Numero_Nota.h"
#include "invoices/load/U_nota_faturada.h"
#include "invoices/print/U_Nota_Faturada_Detalhe_Impressao.h"
#include "core/Exceptions.h"
#include "core/FormatFloat.h"
#include "platform/data/TDatabase.h"
#include "platform/report/Report.h"
#include "platform/report/ReportBuilder.h"

using namespace U_NORIX;

// Turns the rows selected in the invoice grid into printed output. The keys of the chosen invoices
// travel in two forms that are filled together: key list 0 in the database, read by the statements
// here, and the comma text in clausula_in, left for the configured routine. CriaImpressao must
// have run before the nota fiscal button is used, since it creates the queries and the report that
// the click handler relies on. The handler checks first, then fills the lists, then asks for a
// number, and prints last. A core::Abort on the way ends the whole action, not just the current
// invoice.
TRotinasConfiguradas<TF_Nota_Faturada>& RotinasImpressaoNotaFaturada()
{
    // The plug-in ships no routine of its own: both lookups end in their message.
    static TRotinasConfiguradas<TF_Nota_Faturada> rotinas;
    // The function-local static is built on the first call and shared by every later one, so a
    // routine registered through this reference stays available to all windows of this class.
    return rotinas;
}

namespace {

// Takes no parameter: key list 0 chooses the invoices, so it must be filled before the query
// opens. The inner joins need a category and a company, while an invoice without customer, carrier
// or load still comes out, with those fields null. LPAD shows number 1234 as 00001234. HORA_SAIDA
// is the database clock at the moment of opening, not a stored value of the invoice.
const char* const SqlDoc = R"(SELECT /*PRG#4492*/ N.SEQUENCIAL_NOTA_SAIDA, LPAD(TO_CHAR(N.NOTA_SAIDA), 8, '0') NOTA_SAIDA, N.SERIE,
       N.DATA_EMISSAO, N.DATA_SAIDA, TO_CHAR(SYSDATE, 'HH24:MI') HORA_SAIDA,
       E.RAZAO_SOCIAL RAZAO_SOCIAL_EMPRESA, E.ENDERECO || ', ' || E.NUMERO || ' - ' || E.BAIRRO ENDERECO_EMPRESA,
       'CEP ' || E.CEP || '    ' || E.CIDADE || ' - ' || E.UF ENDERECO_EMPRESA_2,
       'Fone ' || E.TELEFONE || '    Fax ' FONE_EMPRESA, 'Site ' SITE_EMPRESA,
       N.CODIGO_CLIENTE, C.RAZAO_SOCIAL RAZAO_SOCIAL_CLIENTE, C.CGC CGC_CLIENTE, C.INSCRICAO_ESTADUAL INSCRICAO_ESTADUAL_CLIENTE,
       C.ENDERECO ENDERECO_CLIENTE, C.NUMERO NUMERO_CLIENTE, C.CEP CEP_CLIENTE, C.BAIRRO BAIRRO_CLIENTE,
       C.UF UF_CLIENTE, C.TELEFONE FONE_CLIENTE,
       T.RAZAO_SOCIAL RAZAO_SOCIAL_TRANSPORTADORA, T.CGC CNPJ_TRANSPORTADORA, T.ENDERECO || ' ' || T.NUMERO ENDERECO_TRANSPORTADORA,
       T.INSCRICAO_ESTADUAL IE_TRANSPORTADORA, DECODE(N.TIPO_FRETE, 'C', 1, 'F', 2) TIPO_FRETE,
       R.PLACA_VEICULO, N.UF_PLACA, N.QUANTIDADE_VOLUMES, N.ESPECIE_VOLUMES, N.MARCA, N.PESO_BRUTO, N.PESO_LIQUIDO,
       N.VALOR_TOTAL, N.TOTAL_PRODUTOS
  FROM NORIX_MAT.NOTA_SAIDA N
  JOIN NORIX_VEN.CATEGORIA_PEDIDO CP ON CP.SEQUENCIAL_CATEGORIA_PEDIDO = N.SEQUENCIAL_CATEGORIA_PEDIDO
  JOIN NORIX_FIS.EMPRESA E ON E.CODIGO_EMPRESA = N.CODIGO_EMPRESA
  LEFT JOIN NORIX_FIN.CLIENTE C ON C.CODIGO_CLIENTE = N.CODIGO_CLIENTE
  LEFT JOIN NORIX_VEN.TRANSPORTADORA T ON T.SEQUENCIAL_TRANSPORTADORA = N.SEQUENCIAL_TRANSPORTADORA
  LEFT JOIN NORIX_VEN.ROMANEIO R ON R.SEQUENCIAL_ROMANEIO = N.SEQUENCIAL_ROMANEIO
 WHERE N.SEQUENCIAL_NOTA_SAIDA IN (SELECT K.NUMERO FROM NORIX.CLAUSULA_IN K WHERE K.CHAVE = 0)
   AND CP.GERA_DOC_SEM_VALIDADE_FISCAL = 1
 ORDER BY N.NOTA_SAIDA)";

// The titles of one document: those of its order or of the document itself. The collection
// species' due-date choice is read in either case ('O' or 'o').
const char* const SqlTit = R"(SELECT /*PRG#4492*/ T.NUMERO_TITULO NDUP,
       CASE WHEN UPPER(EC.IMPRESSAO_VENCIMENTO_FAT) = 'O' THEN T.DATA_VENCIMENTO_ORIGINAL ELSE T.DATA_VENCIMENTO END DVENC,
       T.VALOR * NVL(NORIX_FIN.VALOR_INDICE(T.CODIGO_INDICE, N.DATA_EMISSAO), 1) VDUP
  FROM NORIX_FIN.TITULO_RECEBER T
  JOIN NORIX_FIN.RELACIONAMENTO_TITULO_RECEBER R ON R.SEQUENCIAL_TITULO_RECEBER = T.SEQUENCIAL_TITULO_RECEBER
  JOIN NORIX_MAT.NOTA_SAIDA N ON N.SEQUENCIAL_NOTA_SAIDA = :sequencial_nota
  LEFT JOIN NORIX_FIN.ESPECIE_COBRANCA EC ON EC.ID_ESPECIE_COBRANCA = T.ID_ESPECIE_COBRANCA
 WHERE R.SEQUENCIAL_NOTA_SAIDA = N.SEQUENCIAL_NOTA_SAIDA
    OR (N.SEQUENCIAL_PEDIDO > 0 AND R.SEQUENCIAL_PEDIDO = N.SEQUENCIAL_PEDIDO)
 ORDER BY T.NUMERO_TITULO)";

const char* const SqlItem = R"(SELECT /*PRG #4492*/ P.CODIGO_PRODUTO, P.DESCRICAO, I.QUANTIDADE, P.CODIGO_UNIDADE_MEDIDA,
       CASE WHEN TRIM(P.CODIGO_UNIDADE_MEDIDA) IN ('m2', 'lt') THEN I.QUANTIDADE ELSE I.PESO END PESO,
       I.VALOR_UNITARIO, I.SITUACAO_TRIBUTARIA_ICMS, I.ALIQUOTA_ICMS ALIQUOTA_ICMS_NFE,
       CASE WHEN TRIM(P.CODIGO_UNIDADE_MEDIDA) IN ('m2', 'lt') THEN I.QUANTIDADE ELSE I.PESO END * I.VALOR_UNITARIO TOTAL_ITEM
  FROM NORIX_VEN.ITEM_SAIDA_PRODUTO I JOIN NORIX_VEN.PRODUTO P ON P.SEQUENCIAL_PRODUTO = I.SEQUENCIAL_PRODUTO
 WHERE I.SEQUENCIAL_NOTA_SAIDA = :sequencial_nota
 ORDER BY P.CODIGO_PRODUTO)";


} // namespace

// Builds the check queries and the report layout once. No query is opened here: ConfereValores
// opens its two, the report's BeforePrint opens Q_Doc, and the group header opens Q_Tit and Q_Item
// for each invoice. One band builder places everything, and SetBand decides which band receives
// the fields that follow it.
void TF_Nota_Faturada::CriaImpressao()
{
    Q_ConferePedido = CriaQuery(this, QStringLiteral("Q_ConferePedido"), QStringLiteral(
        "SELECT SEQUENCIAL_PEDIDO, VALOR_TOTAL VALOR_1 FROM NORIX_MAT.NOTA_SAIDA WHERE SEQUENCIAL_PEDIDO = :sequencial_pedido"));
    // A SUM without GROUP BY returns one row even when the order has no titles, with null as the
    // sum. ConfereValores reads VALOR_1, which keeps the cents, and not the truncated VALOR.
    Q_ConfereTitulo = CriaQuery(this, QStringLiteral("Q_ConfereTitulo"), QStringLiteral(
        R"(SELECT /*PRG#4492*/ TRUNC(SUM(T.VALOR)) VALOR, SUM(T.VALOR) VALOR_1
  FROM NORIX_FIN.TITULO_RECEBER T, NORIX_FIN.RELACIONAMENTO_TITULO_RECEBER R
 WHERE R.SEQUENCIAL_TITULO_RECEBER = T.SEQUENCIAL_TITULO_RECEBER AND R.SEQUENCIAL_PEDIDO = :sequencial_pedido)"));
    Q_Doc = CriaQuery(this, QStringLiteral("Q_Doc"), QString::fromUtf8(SqlDoc));
    Q_Tit = CriaQuery(this, QStringLiteral("Q_Tit"), QString::fromUtf8(SqlTit));
    Q_Item = CriaQuery(this, QStringLiteral("Q_Item"), QString::fromUtf8(SqlItem));

    ppReport_Doc = CriaComponente<rpt::TReport>(this, nullptr, QStringLiteral("ppReport_Doc"));
    rpt::TReport* r = ppReport_Doc;
    r->Title = QStringLiteral("Documento sem validade fiscal");
    r->SetDataSet(Q_Doc);
    // Q_Doc is closed and opened again on each run so that it reads key list 0 as it stands now;
    // left open, it would show the documents of the previous selection.
    r->BeforePrint = [this](rpt::TReport&) {
        Q_Doc->Close();
        Q_Doc->Open();
        LogoUmaVez(ppImage2, logoDoc_);
    };
    // The update reads key list 0 again at this moment, with the same category condition as
    // SqlDoc. The list must therefore stay unchanged between the opening of Q_Doc and the end of
    // printing, or other invoices than the printed ones would get situation I.
    r->AfterPrint = [this](rpt::TReport&) {
        // Printed on paper: the documents of key list 0 whose category issues them are printed.
        core::Owned<db::TQuery> q(CriaQuery(nullptr, QStringLiteral("Q_ImpressoDoc"), QStringLiteral(
            R"(UPDATE /*PRG#4492*/ NORIX_MAT.NOTA_SAIDA N SET SITUACAO = 'I'
 WHERE N.SEQUENCIAL_NOTA_SAIDA IN (SELECT K.NUMERO FROM NORIX.CLAUSULA_IN K WHERE K.CHAVE = 0)
   AND EXISTS (SELECT 1 FROM NORIX_VEN.CATEGORIA_PEDIDO C WHERE C.SEQUENCIAL_CATEGORIA_PEDIDO = N.SEQUENCIAL_CATEGORIA_PEDIDO
                AND C.GERA_DOC_SEM_VALIDADE_FISCAL = 1))")));
        q->Database()->RunInTransaction([&] { q->ExecSQL(); });
    };
    auto* cabecalho = new rpt::TBand(r, rpt::rbPageHeader);
    cabecalho->Height = rpt::mm(32);
    rpt::TBandBuilder b(r, cabecalho);
    const double largura = r->PrintableWidth();
    b.DBText(QStringLiteral("ppDBRazaoEmpresa"), QStringLiteral("RAZAO_SOCIAL_EMPRESA"), 0, 0, largura, 20, 12, true,
             rpt::taCenter);
    b.DBText(QStringLiteral("ppDBEndereco"), QStringLiteral("ENDERECO_EMPRESA"), 0, 22, largura, 16, 8, false, rpt::taCenter);
    b.DBText(QStringLiteral("ppDBEndereco2"), QStringLiteral("ENDERECO_EMPRESA_2"), 0, 38, largura, 16, 8, false, rpt::taCenter);
    b.DBText(QStringLiteral("ppDBFone"), QStringLiteral("FONE_EMPRESA"), 0, 54, largura, 16, 8, false, rpt::taCenter);
    // These fields are placed back from the right edge: the number starts 130 before it and is 80
    // wide, so it ends 50 before the edge, leaving 5 free before the Série label at 45.
    b.Label(QStringLiteral("ppLabelNo"), QStringLiteral("No."), largura - 160, 76, 9, true);
    b.DBText(QStringLiteral("ppDBNumero"), QStringLiteral("NOTA_SAIDA"), largura - 130, 76, 80, 16, 9, true);
    b.Label(QStringLiteral("ppLabelSerie"), QStringLiteral("Série"), largura - 45, 76, 9, true);
    b.DBText(QStringLiteral("ppDBSerie"), QStringLiteral("SERIE"), largura - 15, 76, 30, 16, 9, true);
    // Assigned after BeforePrint was defined, which works because that handler captures this and
    // reads the member only when the report runs.
    ppImage2 = b.Add<rpt::TImage>(QStringLiteral("ppImage2"), 0, 0, rpt::mm(25), rpt::mm(18));

    auto* grupo = new rpt::TGroup(r);
    // The break field is the invoice key, not the printed number, because two invoices of
    // different series can share a number and would otherwise fall into one group.
    grupo->BreakField = QStringLiteral("SEQUENCIAL_NOTA_SAIDA");
    rpt::TBand* destinatario = grupo->Header();
    destinatario->Height = rpt::mm(42);
    // Runs before the header prints, while Q_Doc stands on the invoice about to be printed. Both
    // queries are reopened here because the titles table sits in this header and the products
    // table in the detail band right after it. They are closed first so that the new key takes
    // effect. The bool argument is left untouched.
    destinatario->BeforePrint = [this](rpt::TBand&, bool&) {
        for (db::TQuery* q : {Q_Tit, Q_Item}) {
            q->Close();
            q->ParamByName(QStringLiteral("sequencial_nota"))
                ->SetValue(Q_Doc->FieldByName(QStringLiteral("SEQUENCIAL_NOTA_SAIDA"))->Value());
            q->Open();
        }
    };
    b.SetBand(destinatario);
    b.Label(QStringLiteral("ppLabelDestinatario"), QStringLiteral("Destinatário"), 0, 0, 9, true);
    b.CaptionedField(QStringLiteral("Nome / Razão Social"), QStringLiteral("RAZAO_SOCIAL_CLIENTE"), 0, 16, 300);
    b.CaptionedField(QStringLiteral("C N P J / C P F"), QStringLiteral("CGC_CLIENTE"), 305, 16, 120);
    b.CaptionedField(QStringLiteral("Data da emissão"), QStringLiteral("DATA_EMISSAO"), 430, 16, 90);
    b.CaptionedField(QStringLiteral("Endereço"), QStringLiteral("ENDERECO_CLIENTE"), 0, 46, 240);
    b.CaptionedField(QStringLiteral("Bairro / Distrito"), QStringLiteral("BAIRRO_CLIENTE"), 245, 46, 120);
    b.CaptionedField(QStringLiteral("CEP"), QStringLiteral("CEP_CLIENTE"), 370, 46, 55);
    b.CaptionedField(QStringLiteral("Data saída"), QStringLiteral("DATA_SAIDA"), 430, 46, 90);
    b.CaptionedField(QStringLiteral("Fone / Fax"), QStringLiteral("FONE_CLIENTE"), 0, 76, 120);
    b.CaptionedField(QStringLiteral("U. F."), QStringLiteral("UF_CLIENTE"), 125, 76, 30);
    b.CaptionedField(QStringLiteral("Inscrição Estadual"), QStringLiteral("INSCRICAO_ESTADUAL_CLIENTE"), 160, 76, 120);
    b.CaptionedField(QStringLiteral("Hora da saída"), QStringLiteral("HORA_SAIDA"), 430, 76, 90);
    b.Label(QStringLiteral("ppLabelFatura"), QStringLiteral("Fatura"), 0, 100, 9, true);
    b.Table(QStringLiteral("ppSubReportFatura"), Q_Tit, 0, 116,
            {{QStringLiteral("Número"), QStringLiteral("NDUP"), 90},
             {QStringLiteral("Vencimento"), QStringLiteral("DVENC"), 80},
             {QStringLiteral("Valor"), QStringLiteral("VDUP"), 80, rpt::taRightJustify}});

    // Q_Doc brings invoice data and no item lines, so this band stands for the invoice as a whole;
    // the products are rows of the Q_Item table placed inside it.
    auto* produtos = new rpt::TBand(r, rpt::rbDetail);
    produtos->Height = rpt::mm(14);
    b.SetBand(produtos);
    b.Label(QStringLiteral("ppLabelProdutos"), QStringLiteral("Dados do Produto"), 0, 0, 9, true);
    b.Table(QStringLiteral("ppSubReportProdutos"), Q_Item, 0, 16,
            {{QStringLiteral("Cód. Prod."), QStringLiteral("CODIGO_PRODUTO"), 60},
             {QStringLiteral("Descrição dos Produtos"), QStringLiteral("DESCRICAO"), 170},
             {QStringLiteral("Quantidade"), QStringLiteral("QUANTIDADE"), 60, rpt::taRightJustify},
             {QStringLiteral("Peso"), QStringLiteral("PESO"), 60, rpt::taRightJustify},
             {QStringLiteral("Unid."), QStringLiteral("CODIGO_UNIDADE_MEDIDA"), 35},
             {QStringLiteral("Valor Unitário"), QStringLiteral("VALOR_UNITARIO"), 70, rpt::taRightJustify},
             {QStringLiteral("Valor Total"), QStringLiteral("TOTAL_ITEM"), 70, rpt::taRightJustify}});
    // Being the footer of the invoice group, this band repeats the totals and the carrier for each
    // invoice, taking its fields from Q_Doc.
    rpt::TBand* transporte = grupo->Footer();
    transporte->Height = rpt::mm(34);
    b.SetBand(transporte);
    b.Label(QStringLiteral("ppLabelTotalProdutos"), QStringLiteral("Valor Total de Produtos"), 330, 0, 8, true);
    b.DBText(QStringLiteral("ppDBTotalProdutos"), QStringLiteral("TOTAL_PRODUTOS"), 450, 0, 70, 16, 8, true, rpt::taRightJustify);
    b.Label(QStringLiteral("ppLabelTransportador"), QStringLiteral("Transportador / Volumes Transportados"), 0, 20, 9, true);
    b.CaptionedField(QStringLiteral("Nome / Razão Social"), QStringLiteral("RAZAO_SOCIAL_TRANSPORTADORA"), 0, 36, 220);
    b.CaptionedField(QStringLiteral("Frete por conta"), QStringLiteral("TIPO_FRETE"), 225, 36, 60);
    // The legend must match the DECODE in SqlDoc: freight type C prints 1, F prints 2, and another
    // code leaves the field empty.
    b.Label(QStringLiteral("ppLabelLegendaFrete"), QStringLiteral("1 - Emitente  2 - Destinatário"), 225, 62, 6);
    b.CaptionedField(QStringLiteral("Placa"), QStringLiteral("PLACA_VEICULO"), 290, 36, 60);
    b.CaptionedField(QStringLiteral("UF"), QStringLiteral("UF_PLACA"), 355, 36, 25);
    b.CaptionedField(QStringLiteral("C N P J / C P F"), QStringLiteral("CNPJ_TRANSPORTADORA"), 385, 36, 120);
    b.CaptionedField(QStringLiteral("Endereço"), QStringLiteral("ENDERECO_TRANSPORTADORA"), 0, 66, 220);
    b.CaptionedField(QStringLiteral("Inscrição Estadual"), QStringLiteral("IE_TRANSPORTADORA"), 385, 66, 120);
    b.CaptionedField(QStringLiteral("Quantidade"), QStringLiteral("QUANTIDADE_VOLUMES"), 0, 96, 60, rpt::taRightJustify);
    b.CaptionedField(QStringLiteral("Espécie"), QStringLiteral("ESPECIE_VOLUMES"), 65, 96, 90);
    b.CaptionedField(QStringLiteral("Marca"), QStringLiteral("MARCA"), 160, 96, 80);
    b.Label(QStringLiteral("ppLabelNumeroVolumes"), QStringLiteral("Número"), 245, 96, 6);
    b.CaptionedField(QStringLiteral("Peso Bruto"), QStringLiteral("PESO_BRUTO"), 310, 96, 80, rpt::taRightJustify);
    b.CaptionedField(QStringLiteral("Peso Líquido"), QStringLiteral("PESO_LIQUIDO"), 395, 96, 80, rpt::taRightJustify);
}

// Leaves the flag alone while the image is disabled, so enabling it later still loads the logo on
// the next run.
void TF_Nota_Faturada::LogoUmaVez(rpt::TImage* imagem, bool& carregada)
{
    if (!imagem->Enabled || carregada)
        return;
    if (const auto logo = LogotipoEmpresa())
        imagem->Picture = *logo;
    // Set even when no logo was found, so the lookup is not repeated on each print; a logo
    // registered meanwhile appears only in a new window.
    carregada = true;
}

// The configuration column holds the name of the routine, which receives this window and can read
// its public fields, so clausula_in and the other values must be set before the call. Only
// ErroCarregandoDll becomes the message, after which the caller carries on normally; another
// exception, a silent abort included, passes through.
void TF_Nota_Faturada::ExecutaRotina(const QString& coluna, const QString& mensagem)
{
    try {
        RotinasImpressaoNotaFaturada().Executa(LeConfiguracao(coluna).toString(), *this);
    } catch (const ErroCarregandoDll&) {
        ui::MessageDlg(mensagem, ui::mtError, {ui::mbOK});
    }
}

void TF_Nota_Faturada::b_imprime_notaClick(core::TObject* Sender)
{
    // Requires the current row to be part of the selection. This matters further down, where the
    // series and species for the form number are read from the current row on behalf of all the
    // selected ones.
    const std::vector<db::TBookmark> marcas = SelecionadasComAtual();
    db::TQuery* q = Q_Nota_Fiscal;
    // Taken once, before the walk moves the current row, so the same rule applies to the whole
    // selection.
    const bool frigorifico = Frigorifico();
    const auto campo = [&](const char* c) { return q->FieldByName(QLatin1String(c)); };
    // The selection first, without writing anything: what goes to the export, and the checks.
    struct Nota {
        double chave;
        bool exporta;
    };
    std::vector<Nota> notas;
    bool semValidade = false;
    // The return inside this callback skips one cancelled or denied invoice and lets the walk go
    // on. An abort from ConfereValores ends the whole print instead, with key list 0 still
    // untouched.
    PercorreSelecionadas(marcas, [&] {
        const QString descricao = campo("DESCRICAO_SITUACAO")->AsString();
        if (descricao == QLatin1String("Cancelada") || descricao == QLatin1String("Denegada"))
            return;
        const bool doc = campo("GERA_DOC_SEM_VALIDADE_FISCAL")->AsInteger() == 1;
        // With three invoices, one of them flagged as a document without fiscal validity,
        // tipo_ambiente 1 exports two and sets semValidade for the third, while tipo_ambiente 2
        // exports all three. With utiliza_nfe 0 none is exported.
        const bool exporta = utiliza_nfe == 1 && (tipo_ambiente == 2 || (tipo_ambiente == 1 && !doc));
        if (utiliza_nfe == 1 && tipo_ambiente == 1 && doc)
            semValidade = true;
        // Invoices that are not exported are kept as well, because the document preview and the
        // configured routine take their keys from the same lists.
        notas.push_back({campo("SEQUENCIAL_NOTA_SAIDA")->AsFloat(), exporta});
        // An order without titles is left out, since it has no sum to compare with the invoice
        // value.
        if (frigorifico && campo("CODIGO_PAIS")->AsString() == QLatin1String("55")
            && campo("OPERACAO_PEDIDO")->AsString() != QLatin1String("B") && campo("EXISTE_TITULO")->AsInteger() != 0)
            ConfereValores();
    });
    // Counts only the invoices to be exported, not the selection: 250 invoices with 60 not
    // exported give 190 and pass. Exactly 200 pass too; 201 are refused.
    const long exportadas = std::count_if(notas.begin(), notas.end(), [](const Nota& n) { return n.exporta; });
    // The export takes 200 invoices at a time: more are refused here, before anything is written.
    if (exportadas > 200) {
        ui::MessageDlg(QStringLiteral("A exportação NF-e aceita até 200 notas por vez; foram selecionadas %1.").arg(exportadas),
                       ui::mtWarning, {ui::mbOK});
        core::Abort();
    }
    // The text and key list 0 are emptied together and refilled in the same loop, so they describe
    // the same invoices and nothing remains from an earlier print.
    clausula_in.clear();
    LimpaClausulaIn(0);
    TNronf nronf{};
    int count = 0;
    for (const Nota& n : notas) {
        // The cast to qint64 matters because the key is a double: QString::number would write
        // 1234567 as 1.23457e+06. Two keys give 1234567,1234568, with no comma at either end.
        clausula_in += (clausula_in.isEmpty() ? QString() : QStringLiteral(",")) + QString::number(qint64(n.chave));
        InsereClausulaIn(0, n.chave);
        // The increment comes first, so the first key goes to position 1 and position 0 keeps its
        // initial zero. At the end count is both the number of keys and the last position used,
        // and the check above keeps it at 200 or less.
        if (n.exporta)
            nronf[std::size_t(++count)] = int(n.chave);
    }

    // Created even when form numbers are not controlled; the dialog is shown only inside the block
    // below, and its ok result is read after that block.
    core::Owned<TF_Numero_Nota> numero(core::Create<TF_Numero_Nota>(this, this));
    // -1 stands for no number chosen and replaces the value left by an earlier print.
    numero_nota_inicial = -1;
    if (controla_formulario > 0) {
        const QVariant empresa = contexto().EmpresaSelecionada();
        // True for the combinations that go on to the configured print routine; only then is the
        // typed number confirmed and, for meat packers, checked for duplicates.
        const bool papel = utiliza_nfe == 0 || (utiliza_nfe == 1 && tipo_ambiente == 2);
        QVariant proposto;
        // Meat packers count within company, series and species: a highest number of 1520 proposes
        // 1521, and with no invoice yet NVL makes it 1.
        if (papel && frigorifico) {
            core::Owned<db::TQuery> p(CriaQuery(nullptr, QStringLiteral("Q_Proximo"), QStringLiteral(
                "SELECT NVL(MAX(NOTA_SAIDA), 0) + 1 FROM NORIX_MAT.NOTA_SAIDA WHERE SERIE = :serie AND ESPECIE = :especie "
                "AND CODIGO_EMPRESA = :empresa")));
            p->ParamByName(QStringLiteral("serie"))->SetValue(campo("SERIE_CATEGORIA")->Value());
            p->ParamByName(QStringLiteral("especie"))->SetValue(campo("ESPECIE_CATEGORIA")->Value());
            p->ParamByName(QStringLiteral("empresa"))->SetValue(empresa);
            p->Open();
            proposto = p->Fields(0)->Value();
        } else if (papel) {
            const QVariant s = BuscaValorCampo(QStringLiteral("NORIX_MAT.NOTA_SAIDA_SEQUENCIA"), QStringLiteral("SEQUENCIA_NOTA"),
                                               QStringLiteral("CODIGO_EMPRESA"), QString(), empresa);
            // The stored sequence is the last number used as a base, so one is added; a missing or
            // null sequence counts as 0 and proposes 1.
            proposto = (s.isValid() && !s.isNull() ? s.toDouble() : 0) + 1;
        } else {
            core::Owned<db::TQuery> p(CriaQuery(nullptr, QStringLiteral("Q_NumeroNFe"), QStringLiteral(
                "SELECT NORIX_MAT.GERAR_NUMERO_NFE(:empresa, 'NS') FROM DUAL")));
            p->ParamByName(QStringLiteral("empresa"))->SetValue(empresa);
            p->Open();
            // The database function already returns the number to propose, so nothing is added
            // here, unlike in the two cases above.
            proposto = p->Fields(0)->Value();
        }
        // The proposal is left in v_numero_aux before the dialog opens, and the answer is read
        // back from v_aux as text after it closes.
        v_numero_aux = proposto.toDouble();
        numero->ShowModal();
        bool valido = false;
        numero_nota_inicial = v_aux.toDouble(&valido);
        // Empty or non-numeric text fails the conversion and stops the print here, before the ok
        // result of the dialog is looked at.
        if (!valido) {
            ui::MessageDlg(QStringLiteral("Número Inválido!"), ui::mtWarning, {ui::mbOK});
            core::Abort();
        }
        if (papel && numero->ok) {
            // The question appears only when the number was changed; accepting the proposal goes
            // straight on.
            if (numero_nota_inicial != v_numero_aux
                && ui::MessageDlg(QStringLiteral("A última Nota de Saída impressa foi a ") + QString::number(qint64(v_numero_aux))
                                      + QLatin1Char('\r') + QStringLiteral("Confirma a Impressão da Nota de número: ")
                                      + QString::number(qint64(numero_nota_inicial)) + QLatin1Char('?'),
                                  ui::mtInformation, ui::mbYesNo)
                       != ui::mrYes)
                core::Abort();
            // The highest number plus one is free when it is proposed, but the user may type a
            // lower one. With 1520 as the highest, typing 1518 finds the existing invoice of the
            // same company, series and species and stops the print.
            if (frigorifico) {
                core::Owned<db::TQuery> p(CriaQuery(nullptr, QStringLiteral("Q_Existe"), QStringLiteral(
                    "SELECT COUNT(*) FROM NORIX_MAT.NOTA_SAIDA WHERE NOTA_SAIDA = :nota AND CODIGO_EMPRESA = :empresa "
                    "AND SERIE = :serie AND ESPECIE = :especie")));
                p->ParamByName(QStringLiteral("nota"))->SetValue(numero_nota_inicial);
                p->ParamByName(QStringLiteral("empresa"))->SetValue(empresa);
                p->ParamByName(QStringLiteral("serie"))->SetValue(campo("SERIE_CATEGORIA")->Value());
                p->ParamByName(QStringLiteral("especie"))->SetValue(campo("ESPECIE_CATEGORIA")->Value());
                p->Open();
                if (p->Fields(0)->AsInteger() > 0) {
                    ui::MessageDlg(QStringLiteral(" Já existe uma Nota impressa com este mesmo número!"), ui::mtError, {ui::mbOK});
                    core::Abort();
                }
            }
        }
    }
    // A number dialog closed without ok skips all output, but the list is still reloaded at the
    // end. Without form control the dialog was never shown, so its result is not consulted.
    if (controla_formulario == 0 || numero->ok) {
        if (utiliza_nfe == 1 && (tipo_ambiente == 1 || tipo_ambiente == 2)) {
            // The count can be zero when all the chosen invoices are documents without fiscal
            // validity; then no export window opens.
            if (count > 0) {
                core::Owned<TF_NFe> nfe(core::Create<TF_NFe>(this));
                // Show does not wait for the user as ShowModal would, so the export runs with its
                // window on screen.
                nfe->Show();
                // Without form control the export receives -1 in place of a starting number.
                nfe->gerarNFe(nronf, count, QStringLiteral("F"), controla_formulario > 0 ? numero_nota_inicial : -1, 1);
            }
            if (semValidade) {
                core::Owned<TF_Preview> preview(core::Create<TF_Preview>(this));
                // Key list 0 may also hold exported invoices; SqlDoc leaves them out by category,
                // so the list needs no separate filling for the preview.
                preview->Execute(ppReport_Doc);
            }
        }
        // With tipo_ambiente 2 this runs in addition to the export above; with utiliza_nfe 0 it is
        // the only output.
        if (utiliza_nfe == 0 || (utiliza_nfe == 1 && tipo_ambiente == 2))
            ExecutaRotina(QStringLiteral("imprime_nota_saida"), QStringLiteral("Não foi possível executar a impressão da(s) nota(s)!"));
    }
    // Reloads the load's invoices because printing may have changed their situation, on which the
    // row colours and the buttons depend.
    Ativa_Query(contexto().SequencialRomaneio());
}

// Works on the row where Q_Nota_Fiscal stands, so it must be called from inside the walk. It
// returns silently when the values agree; otherwise it shows the message box and, unless confirma
// is set there, aborts the print of the entire selection.
void TF_Nota_Faturada::ConfereValores()
{
    const QVariant pedido = Q_Nota_Fiscal->FieldByName(QStringLiteral("SEQUENCIAL_PEDIDO"))->Value();
    for (db::TQuery* q : {Q_ConferePedido, Q_ConfereTitulo}) {
        q->Close();
        q->ParamByName(QStringLiteral("sequencial_pedido"))->SetValue(pedido);
        q->Open();
    }
    const double nota = Q_ConferePedido->FieldByName(QStringLiteral("VALOR_1"))->AsFloat();
    const double titulos = Q_ConfereTitulo->FieldByName(QStringLiteral("VALOR_1"))->AsFloat();
    // Compared in whole cents, because sums of doubles can differ in the last digits: 100.10 and
    // 100.10000000000001 both become 10010 and agree, while 100.11 becomes 10011 and does not.
    if (qRound64(nota * 100) == qRound64(titulos * 100))
        return;
    // A parameter value of 1 turns the question into a plain notice: the text no longer asks
    // whether to continue, BitBtn3 is hidden, and BitBtn2 becomes the exit button.
    const bool trava = Q_Parametros->FieldByName(QStringLiteral("TRAVAR_FAT_VALOR_DIVERGENTE"))->AsInteger() == 1;
    core::Owned<TF_Faturamento_Mensagem> m(core::Create<TF_Faturamento_Mensagem>(this));
    const QString mascara = QStringLiteral("###,###,##0.00");
    m->Label1->SetCaption(QStringLiteral("O Valor do Pedido ") + pedido.toString() + QStringLiteral(" (R$ ")
                          + core::FormatFloat(mascara, nota) + QStringLiteral(") não confere "));
    m->Label2->SetCaption(QStringLiteral("com o valor do Título (R$ ") + core::FormatFloat(mascara, titulos)
                          + (trava ? QStringLiteral(")!") : QStringLiteral(")! Deseja continuar?")));
    m->BitBtn3->SetVisible(!trava);
    m->BitBtn2->SetCaption(trava ? QStringLiteral("&Sair") : QStringLiteral("&Não"));
    m->BitBtn2->SetLeft(trava ? 240 : 320);
    m->BitBtn2->Font()->SetColor(trava ? ui::clBlack : ui::clRed);
    m->ShowModal();
    // Closing the box without confirming counts as a refusal.
    if (!m->confirma)
        core::Abort();
}

// Unlike the nota fiscal button, this one accepts a selection that does not include the current
// row, and it neither asks for a number nor reloads the list.
void TF_Nota_Faturada::b_imprime_duplicataClick(core::TObject* Sender)
{
    ui::TBookmarkList& selecionadas = DBGrid1->SelectedRows();
    if (selecionadas.Count() == 0) {
        ui::MessageDlg(QStringLiteral("ATENÇÃO: É necessário selecionar a(s) duplicata(s) !"), ui::mtInformation, {ui::mbOK});
        core::Abort();
    }
    // The bookmarks are copied before the dataset moves, so the walk does not depend on the grid's
    // live selection.
    std::vector<db::TBookmark> marcas;
    for (int i = 0; i < selecionadas.Count(); ++i)
        marcas.push_back(selecionadas[i]);
    LimpaClausulaIn(1);
    clausula_in.clear();
    LimpaClausulaIn(0);
    // Kept because the loop moves the dataset; without the return to it afterwards, the grid would
    // stay on the last invoice visited.
    const db::TBookmark atual = Q_Nota_Fiscal->GetBookmark();
    for (const db::TBookmark& b : marcas) {
        Q_Nota_Fiscal->GotoBookmark(b);
        // A cancelled or denied invoice has no duplicata to print.
        const QString descricao = Q_Nota_Fiscal->FieldByName(QStringLiteral("DESCRICAO_SITUACAO"))->AsString();
        if (descricao == QLatin1String("Cancelada") || descricao == QLatin1String("Denegada"))
            continue;
        const double chave = Q_Nota_Fiscal->FieldByName(QStringLiteral("SEQUENCIAL_NOTA_SAIDA"))->AsFloat();
        // Lists 1 and 0 receive the same keys in the same order as clausula_in, so the configured
        // routine finds the same invoices in whichever it reads.
        InsereClausulaIn(1, chave);
        InsereClausulaIn(0, chave);
        clausula_in += (clausula_in.isEmpty() ? QString() : QStringLiteral(",")) + QString::number(qint64(chave));
    }
    Q_Nota_Fiscal->GotoBookmark(atual);
    // Reset before each run, so the routine does not start with the flag left by the previous
    // print.
    VerificouCondEspeciais = false;
    ExecutaRotina(QStringLiteral("imprime_duplicata"), QStringLiteral("Não foi possível executar a impressão da(s) duplicata(s)!"));
}

// Works on the whole load and ignores the selection, so clausula_in is emptied to keep the keys of
// an earlier print from lingering. The company comes from the current row. Both it and the load
// are handed over before the window is shown.
void TF_Nota_Faturada::b_imprime_boletoClick(core::TObject* Sender)
{
    clausula_in.clear();
    core::Owned<TF_Nota_Faturada_Detalhe_Impressao> impressao(core::Create<TF_Nota_Faturada_Detalhe_Impressao>(this));
    impressao->Empresa = Campo("CODIGO_EMPRESA").toDouble();
    impressao->PreparaRomaneio(contexto().SequencialRomaneio(), contexto().MarchantOuDistribuido());
    impressao->ShowModal();
}
