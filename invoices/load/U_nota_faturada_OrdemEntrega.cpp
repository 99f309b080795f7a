// The delivery order of a load: the items of its generated and printed invoices, one group per load
// with the company, the customer and delivery place, the carrier and the driver, and the receipt
// the customer signs; previewed on the screen.
#include "framework/Componentes.h"
#include "framework/U_Preview.h"
#include "globals/U_NORIX.h"
#include "invoices/load/U_nota_faturada.h"
#include "core/Exceptions.h"
#include "platform/report/Report.h"
#include "platform/report/ReportBuilder.h"

using namespace U_NORIX;

namespace {

// One line per invoice item of the invoices in key list 0. The delivery place is the invoice's
// rural property when it has one, else the customer's address; the carrier is the invoice's, else
// the load's; the driver the load's employee, else the name typed on the load. An address without
// its number (or without its street) loses the separator.
const char* const SqlOrdemCarregamento = R"(SELECT /*PRG#4492*/ E.RAZAO_SOCIAL RAZAO_SOCIAL_EMPRESA, E.CGC CNPJ_EMPRESA,
       E.INSCRICAO_ESTADUAL INSCRICAO_EMPRESA, E.TELEFONE FONE_EMPRESA, CAST(NULL AS VARCHAR2(20)) FAX_EMPRESA,
       LTRIM(RTRIM(E.ENDERECO || ', ' || E.NUMERO, ', '), ', ') ENDERECO_EMPRESA, E.CEP CEP_EMPRESA, E.CIDADE CIDADE_EMPRESA, E.UF UF_EMPRESA,
       R.SEQUENCIAL_ROMANEIO, R.DATA_SAIDA DATA_SAIDA_ROMANEIO, R.PLACA_VEICULO,
       C.RAZAO_SOCIAL RAZAO_SOCIAL_CLIENTE, C.TELEFONE FONE_CLIENTE, C.CGC CNPJ_CLIENTE, C.INSCRICAO_ESTADUAL INSCRICAO_CLIENTE,
       CASE WHEN PR.ID_PROPRIEDADE_RURAL IS NOT NULL THEN PR.ENDERECO ELSE LTRIM(RTRIM(C.ENDERECO || ', ' || C.NUMERO, ', '), ', ') END ENDERECO_PROPRIEDADE,
       CASE WHEN PR.ID_PROPRIEDADE_RURAL IS NOT NULL THEN PR.CEP ELSE C.CEP END CEP_PROPRIEDADE,
       CASE WHEN PR.ID_PROPRIEDADE_RURAL IS NOT NULL THEN PR.CIDADE ELSE C.CIDADE END CIDADE_PROPRIEDADE,
       CASE WHEN PR.ID_PROPRIEDADE_RURAL IS NOT NULL THEN PR.UF ELSE C.UF END UF_PROPRIEDADE,
       PR.COMPLEMENTO ITINERARIO,
       T.SEQUENCIAL_TRANSPORTADORA, T.RAZAO_SOCIAL RAZAO_SOCIAL_TRANSPORTADORA,
       LTRIM(RTRIM(T.ENDERECO || ', ' || T.NUMERO, ', '), ', ') ENDERECO_TRANSPORTADORA, CT.NOME CIDADE_TRANSPORTADORA, CT.UF UF_TRANSPORTADORA,
       R.CODIGO_MOTORISTA, NVL(F.NOME, R.MOTORISTA) NOME_MOTORISTA, EF.CPF_CNPJ CPF_MOTORISTA,
       N.NOTA_SAIDA, P.DESCRICAO DESCRICAO_PRODUTO, U.DESCRICAO DESCRICAO_UNIDADE, I.QUANTIDADE,
       E.CIDADE || ', ' || TO_CHAR(SYSDATE, 'FMDD') || ' de ' || INITCAP(TRIM(TO_CHAR(SYSDATE, 'MONTH'))) || ' de '
         || TO_CHAR(SYSDATE, 'YYYY') DATA_EXTENSO,
       SUBSTR(NORIX_VEN.PKG_ITEM_PEDIDO_LOTE.VOLUMES(
                (SELECT MIN(IP.SEQUENCIAL_ITEM_PEDIDO) FROM NORIX_VEN.ITEM_PEDIDO IP
                  WHERE IP.SEQUENCIAL_PEDIDO = N.SEQUENCIAL_PEDIDO AND IP.SEQUENCIAL_PRODUTO = I.SEQUENCIAL_PRODUTO),
                P.CODIGO_MATERIAL), 1, 50) VOLUMES
  FROM NORIX_MAT.NOTA_SAIDA N
  JOIN NORIX_VEN.ITEM_SAIDA_PRODUTO I ON I.SEQUENCIAL_NOTA_SAIDA = N.SEQUENCIAL_NOTA_SAIDA
  JOIN NORIX_VEN.PRODUTO P ON P.SEQUENCIAL_PRODUTO = I.SEQUENCIAL_PRODUTO
  JOIN NORIX_VEN.ROMANEIO R ON R.SEQUENCIAL_ROMANEIO = N.SEQUENCIAL_ROMANEIO
  JOIN NORIX_FIS.EMPRESA E ON E.CODIGO_EMPRESA = R.CODIGO_EMPRESA
  LEFT JOIN NORIX_FIN.CLIENTE C ON C.CODIGO_CLIENTE = N.CODIGO_CLIENTE
  LEFT JOIN NORIX_AGR.PROPRIEDADE_RURAL PR ON PR.ID_PROPRIEDADE_RURAL = N.ID_PROPRIEDADE_RURAL
  LEFT JOIN NORIX_VEN.TRANSPORTADORA T
         ON T.SEQUENCIAL_TRANSPORTADORA = NVL(N.SEQUENCIAL_TRANSPORTADORA, R.SEQUENCIAL_TRANSPORTADORA)
  LEFT JOIN NORIX_FIN.CEP CEPT ON NORIX.SO_NUMERO(CEPT.CEP) = NORIX.SO_NUMERO(T.CEP)
  LEFT JOIN NORIX_FIN.CIDADE CT ON CT.CODIGO_CIDADE = CEPT.CODIGO_CIDADE
  LEFT JOIN NORIX_RH.FUNCIONARIO F ON F.CODIGO_FUNCIONARIO = R.CODIGO_MOTORISTA
  LEFT JOIN NORIX_VEN.ENTIDADE EF ON EF.ID_ENTIDADE = F.ID_ENTIDADE
  LEFT JOIN NORIX_MAT.UNIDADE_MEDIDA U ON U.CODIGO_UNIDADE_MEDIDA = NVL(I.CODIGO_UNIDADE_MEDIDA, P.CODIGO_UNIDADE_MEDIDA)
 WHERE N.SEQUENCIAL_NOTA_SAIDA IN (SELECT K.NUMERO FROM NORIX.CLAUSULA_IN K WHERE K.CHAVE = 0)
 ORDER BY R.SEQUENCIAL_ROMANEIO, N.NOTA_SAIDA, P.DESCRICAO)";

} // namespace

// Builds the query and the whole report layout once and opens nothing; b_ordem_entregaClick later
// fills key list 0 and previews the result. Each printed value is tied to a column alias of
// SqlOrdemCarregamento by its text, so an alias renamed in the statement has to be renamed here
// too.
void TF_Nota_Faturada::CriaOrdemEntrega()
{
    // The statement has no bind parameters: what it returns depends on the content of key list 0
    // at the moment it is opened.
    Q_Ordem_Carregamento = CriaQuery(this, QStringLiteral("Q_Ordem_Carregamento"), QString::fromUtf8(SqlOrdemCarregamento));
    // The formats are set at each opening, not once here, where the query has not been opened yet.
    // With this mask 1234 gets a thousands separator and no decimals, and -1234 the same with a
    // leading minus.
    Q_Ordem_Carregamento->AfterOpen = [](db::TDataSet& d) {
        for (const char* campo : {"SEQUENCIAL_ROMANEIO", "QUANTIDADE"})
            d.FieldByName(QLatin1String(campo))->DisplayFormat = QStringLiteral("#,0;-#,0");
    };
    RP_Ordem_Carregamento = CriaComponente<rpt::TReport>(this, nullptr, QStringLiteral("RP_Ordem_Carregamento"));
    rpt::TReport* r = RP_Ordem_Carregamento;
    r->Title = QStringLiteral("Ordem de Entrega");
    r->SetDataSet(Q_Ordem_Carregamento);
    // Closing and reopening at the start of a print makes the report read key list 0 as it stands
    // then, not rows left from an earlier load. The lambda reads ppImage1 when it runs, so it may
    // be set up before the image is created further down.
    r->BeforePrint = [this](rpt::TReport&) {
        Q_Ordem_Carregamento->Close();
        Q_Ordem_Carregamento->Open();
        LogoUmaVez(ppImage1, logoOrdem_);
    };
    // Right-anchored fields, the last column and the signature areas are derived from this width,
    // so they follow a change of paper or margins.
    const double largura = r->PrintableWidth();

    // The page header holds rows at 0, 24, 44 and 60; the last one ends at 77, which leaves room
    // for the rule at 80 inside the height of 84.
    auto* cabecalho = new rpt::TBand(r, rpt::rbPageHeader);
    cabecalho->Height = 84;
    // One builder serves the three bands: an element goes to the band set last, so the statements
    // below must stay after the SetBand they belong to.
    rpt::TBandBuilder b(r, cabecalho);
    // The left position is that of the caption, while the width is that of the value alone; the
    // caption's own width comes on top of it.
    struct Campo {
        const char* rotulo;
        const char* campo;
        double left, top, largura;
    };
    // Each field right after its caption.
    const auto campos = [&](std::initializer_list<Campo> lista, double pontos = 8) {
        for (const Campo& c : lista) {
            const QString nome = QLatin1String(c.campo);
            // Component names are made from the field name, so a field shown a second time needs a
            // name of its own, as the signature area does with ppDBAssinaEmpresa.
            rpt::TLabel* l = b.Label(QStringLiteral("ppLabel") + nome, QString::fromUtf8(c.rotulo), c.left, c.top, pontos, true);
            // The value starts 4 units after the end of its caption: a caption that ends at 40
            // puts it at 44. A longer caption pushes the value to the right without narrowing it,
            // so the next field on the row must leave room for that.
            b.DBText(QStringLiteral("ppDB") + nome, nome, l->Right() + 4, c.top, c.largura, 17, pontos);
        }
    };
    // The logo is 25 mm wide, so text that starts at 30 mm keeps a gap of 5 mm beside it.
    const double x = rpt::mm(30);
    // The image stays empty here; BeforePrint hands it to LogoUmaVez together with logoOrdem_.
    ppImage1 = b.Add<rpt::TImage>(QStringLiteral("ppImage1"), 0, 0, rpt::mm(25), rpt::mm(18));
    b.Label(QStringLiteral("ppLabelTitulo"), QStringLiteral("Ordem de Entrega"), x, 0, 13, true)->Height = 24;
    // Both fields hang 140 units from the right edge, and the 9 replaces the default size of 8
    // points for this call.
    campos({{"Nº", "SEQUENCIAL_ROMANEIO", largura - 140, 0, 100}, {"Data", "DATA_SAIDA_ROMANEIO", largura - 140, 18, 100}}, 9);
    b.DBText(QStringLiteral("ppDBEmpresa"), QStringLiteral("RAZAO_SOCIAL_EMPRESA"), x, 24, 360, 17, 10, true);
    // The query delivers FAX_EMPRESA as a typed null, so the column exists for this binding but
    // prints nothing after its caption.
    campos({{"CNPJ:", "CNPJ_EMPRESA", x, 44, 110},
            {"Insc.Est.:", "INSCRICAO_EMPRESA", x + 150, 44, 100},
            {"Fone:", "FONE_EMPRESA", x + 310, 44, 90},
            {"Fax:", "FAX_EMPRESA", x + 440, 44, 70},
            {"End.:", "ENDERECO_EMPRESA", x, 60, 220},
            {"Cep:", "CEP_EMPRESA", x + 250, 60, 65},
            {"Cidade:", "CIDADE_EMPRESA", x + 350, 60, 110},
            {"UF:", "UF_EMPRESA", x + 500, 60, 25}});
    b.BandLine(QStringLiteral("ppLineCabecalho"), 80, 1);

    // One group per load: its customer block is the first row's.
    auto* grupo = new rpt::TGroup(r);
    // A group ends when this value changes from one row to the next, so it relies on the query
    // sorting by SEQUENCIAL_ROMANEIO first. Another sort order could split one load into several
    // groups.
    grupo->BreakField = QStringLiteral("SEQUENCIAL_ROMANEIO");
    rpt::TBand* cliente = grupo->Header();
    // The height covers six rows of data from 4 to 88, the column titles at 104 and the rule at
    // 121.
    cliente->Height = 124;
    b.SetBand(cliente);
    // The first row is the one that NOTA_SAIDA sorts first within the load. The address fields
    // come from the columns in which the query has already chosen between the rural property and
    // the customer.
    campos({{"Cliente:", "RAZAO_SOCIAL_CLIENTE", 0, 4, 300},
            {"Fone:", "FONE_CLIENTE", 360, 4, 100},
            {"Endereço:", "ENDERECO_PROPRIEDADE", 0, 20, 250},
            {"Cep:", "CEP_PROPRIEDADE", 320, 20, 65},
            {"Cidade:", "CIDADE_PROPRIEDADE", 425, 20, 100},
            {"UF:", "UF_PROPRIEDADE", 590, 20, 25},
            {"CNPJ:", "CNPJ_CLIENTE", 0, 36, 120},
            {"Insc.Est.:", "INSCRICAO_CLIENTE", 180, 36, 120},
            {"Transportador:", "RAZAO_SOCIAL_TRANSPORTADORA", 0, 56, 200}});
    // The carrier's address, city and state share the carrier's row without captions. Their fixed
    // places leave 5 units between neighbours: 300 to 450, 455 to 555 and 560 to 585.
    b.DBText(QStringLiteral("ppDBENDERECO_TRANSPORTADORA"), QStringLiteral("ENDERECO_TRANSPORTADORA"), 300, 56, 150, 17, 8);
    b.DBText(QStringLiteral("ppDBCIDADE_TRANSPORTADORA"), QStringLiteral("CIDADE_TRANSPORTADORA"), 455, 56, 100, 17, 8);
    b.DBText(QStringLiteral("ppDBUF_TRANSPORTADORA"), QStringLiteral("UF_TRANSPORTADORA"), 560, 56, 25, 17, 8);
    campos({{"Motorista:", "NOME_MOTORISTA", 0, 72, 200},
            {"CPF:", "CPF_MOTORISTA", 280, 72, 100},
            {"Placa:", "PLACA_VEICULO", 420, 72, 70},
            {"Itinerário:", "ITINERARIO", 0, 88, 450}});
    // One table feeds both the titles in the group header and the values in the detail band, so
    // moving a column here moves the two together. The volumes column takes the rest of the row: a
    // printable width of 700 leaves it 275.
    const struct Coluna {
        const char* titulo;
        const char* campo;
        double left, largura;
        rpt::TAlignment alinhamento;
    } colunas[] = {{"Nota", "NOTA_SAIDA", 0, 50, rpt::taLeftJustify},
                   {"Produto", "DESCRICAO_PRODUTO", 55, 200, rpt::taLeftJustify},
                   {"Unidade", "DESCRICAO_UNIDADE", 260, 80, rpt::taLeftJustify},
                   {"Quantidade", "QUANTIDADE", 345, 70, rpt::taRightJustify},
                   {"Volumes", "VOLUMES", 425, largura - 425, rpt::taLeftJustify}};
    // The builder is still on the group header, so the titles are printed again for each load,
    // above its items.
    for (const Coluna& c : colunas)
        b.Label(QStringLiteral("ppLabelColuna") + QLatin1String(c.campo), QString::fromUtf8(c.titulo), c.left, 104, 8, true);
    b.BandLine(QStringLiteral("ppLineColunas"), 121, 1);

    auto* detalhe = new rpt::TBand(r, rpt::rbDetail);
    // The band is exactly as high as its texts, so the items follow one another without a gap.
    detalhe->Height = 16;
    b.SetBand(detalhe);
    for (const Coluna& c : colunas)
        b.DBText(QStringLiteral("ppDBColuna") + QLatin1String(c.campo), QLatin1String(c.campo), c.left, 0, c.largura, 16, 8,
                 false, c.alinhamento);

    // The receipt sits in the group footer and so comes once per load, after its items. The lowest
    // text starts at 130 and is 16 high, which ends at 146 within the 150.
    rpt::TBand* rodape = grupo->Footer();
    rodape->Height = 150;
    b.SetBand(rodape);
    b.Label(QStringLiteral("ppLabelDeclaracao"),
            QStringLiteral("Declaro para os devidos fins, que retirei os produtos acima discriminados em perfeito estado e "
                           "condições de uso."),
            0, 16, 8);
    // The date text is put together by the database from its own clock when the query is opened,
    // not by this machine. The day has no leading zero: the fifth reads 5, not 05.
    b.DBText(QStringLiteral("ppDBDataExtenso"), QStringLiteral("DATA_EXTENSO"), 0, 40, largura, 16, 8);
    const double assinatura = 110;
    // Three equal signature areas with a gap of 15 between the lines: a width of 720 gives areas
    // at 0, 240 and 480, each with a line of 225.
    const double coluna = largura / 3;
    b.Add<rpt::TShape>(QStringLiteral("ppLineEntrega"), 0, assinatura, coluna - 15, 1);
    b.Label(QStringLiteral("ppLabelEntrega"), QStringLiteral("Responsável pela Entrega"), 0, assinatura + 4, 8);
    b.Add<rpt::TShape>(QStringLiteral("ppLineEmpresa"), coluna, assinatura, coluna - 15, 1);
    // The company and the customer sign under their printed name and CNPJ, while the first area
    // carries a caption alone.
    b.DBText(QStringLiteral("ppDBAssinaEmpresa"), QStringLiteral("RAZAO_SOCIAL_EMPRESA"), coluna, assinatura + 4, coluna - 15, 16,
             8, true);
    b.DBText(QStringLiteral("ppDBAssinaCnpjEmpresa"), QStringLiteral("CNPJ_EMPRESA"), coluna, assinatura + 20, coluna - 15, 16, 8);
    b.Add<rpt::TShape>(QStringLiteral("ppLineCliente"), 2 * coluna, assinatura, coluna - 15, 1);
    b.DBText(QStringLiteral("ppDBAssinaCliente"), QStringLiteral("RAZAO_SOCIAL_CLIENTE"), 2 * coluna, assinatura + 4, coluna - 15,
             16, 8, true);
    b.DBText(QStringLiteral("ppDBAssinaCnpjCliente"), QStringLiteral("CNPJ_CLIENTE"), 2 * coluna, assinatura + 20, coluna - 15, 16,
             8);
}

void TF_Nota_Faturada::b_ordem_entregaClick(core::TObject* Sender)
{
    // The query has no owner component; the Owned wrapper frees it on each way out, including the
    // Abort below.
    core::Owned<db::TQuery> notas(CriaQuery(nullptr, QStringLiteral("Q_NotasOrdemEntrega"), QStringLiteral(
        R"(SELECT /*PRG#4492*/ DISTINCT SEQUENCIAL_ROMANEIO, SEQUENCIAL_NOTA_SAIDA FROM NORIX_MAT.NOTA_SAIDA
 WHERE SEQUENCIAL_ROMANEIO = :romaneio AND SITUACAO IN ('G', 'I')
 ORDER BY SEQUENCIAL_ROMANEIO, SEQUENCIAL_NOTA_SAIDA)")));
    notas->ParamByName(QStringLiteral("romaneio"))->SetValue(Q_Nota_Fiscal->FieldByName(QStringLiteral("SEQUENCIAL_ROMANEIO"))->Value());
    notas->Open();
    // The list is emptied first, since keys left by an earlier run would otherwise bring their
    // invoices into this report.
    LimpaClausulaIn(0);
    for (; !notas->Eof(); notas->Next())
        InsereClausulaIn(0, notas->FieldByName(QStringLiteral("SEQUENCIAL_NOTA_SAIDA"))->Value());
    // IsEmpty asks about the result, not the position, so it still works after the loop has run to
    // the end. Abort leaves the method before the preview is created, with key list 0 already
    // emptied.
    if (notas->IsEmpty()) {
        ui::MessageDlg(QStringLiteral("Não há ordens de entrega a serem impressas !"), ui::mtInformation, {ui::mbOK});
        core::Abort();
    }
    // The report query starts closed; the report's BeforePrint opens it once the preview runs,
    // after key list 0 is complete.
    Q_Ordem_Carregamento->Close();
    core::Owned<TF_Preview> preview(core::Create<TF_Preview>(this));
    preview->Execute(RP_Ordem_Carregamento);
    // Closing it drops the rows of this load as soon as the preview has returned.
    Q_Ordem_Carregamento->Close();
}
