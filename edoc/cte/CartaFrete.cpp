/*
 * Builds the freight-letter page once, in the constructor, and then adapts it to the current
 * letter each time the detail band is about to print. The constructor runs the same layout code
 * three times, shifted down by one copy height, and keeps pointers to the few controls that change
 * from letter to letter. The band's handler first sets titles, notices and header visibility from
 * the letter's fields, then loads the logo if the header is showing. Controls keep their state
 * between letters, so whatever one letter changes has to be set again for the next.
 */
#include "edoc/cte/CartaFrete.h"

#include <tuple>

#include "globals/U_NORIX.h"
#include "platform/data/TDataSet.h"
#include "platform/report/ReportBuilder.h"

namespace edoc {

namespace {

constexpr double AlturaVia = 345;   // three copies to an A4 page

// A missing dataset or field reads as empty text, so a letter without REGISTRO_CIOT or
// RETIRAR_CABECALHO prints as an ordinary freight letter with its header instead of failing.
QString texto(db::TDataSet* ds, const char* campo)
{
    const db::TField* f = ds ? ds->FindField(QLatin1String(campo)) : nullptr;
    return f ? f->AsString() : QString();
}

} // namespace

CartaFrete::CartaFrete(core::TComponent* owner)
{
    ppCartaFrete = new rpt::TReport(owner);
    ppCartaFrete->SetName(QStringLiteral("ppCartaFrete"));
    ppCartaFrete->Title = QStringLiteral("Carta Frete");
    // With no letters bound, nothing is printed, not even an empty form.
    ppCartaFrete->PrintIfEmpty = false;
    ppCartaFrete->TopMargin = rpt::mm(5);
    ppCartaFrete->BottomMargin = rpt::mm(5);
    ppDetailBand7 = new rpt::TBand(ppCartaFrete, rpt::rbDetail);
    ppDetailBand7->SetName(QStringLiteral("ppDetailBand7"));
    ppDetailBand7->Height = 3 * AlturaVia;
    ppDetailBand7->NewPageEachRecord = true;
    rpt::TBandBuilder b(ppCartaFrete, ppDetailBand7);
    // Addresses of the three separate logo members, so that the loop can fill them by copy index.
    rpt::TImage** logos[] = {&ppLogoEmpresa, &ppLogoEmpresa1, &ppLogoEmpresa2};
    for (int via = 0; via < 3; ++via) {
        // The copies start at 0, 345 and 690. The helpers rotulo and campo add y themselves and
        // take tops relative to the copy; direct calls on b must add y.
        const double y = via * AlturaVia;
        const QString sufixo = via == 0 ? QString() : QString::number(via);
        int n = 0;
        // The counter restarts for each copy and is shared by labels, fields and lines; the copy
        // index at the end keeps names distinct, as in ppLabel1_0 and ppLabel1_1.
        const auto nome = [&](const char* base) { return QStringLiteral("pp%1%2_%3").arg(QLatin1String(base)).arg(++n).arg(via); };
        const auto rotulo = [&](const QString& t, double left, double top, double pontos = 6, bool negrito = false) {
            return b.Label(nome("Label"), t, left, y + top, pontos, negrito);
        };
        // A box's caption in small type with its field under it.
        const auto campo = [&](const char* titulo, const char* field, double left, double top, double width,
                               rpt::TAlignment alinha = rpt::taLeftJustify) {
            // The field starts 9 below the caption's top and is 12 high, so a captioned field
            // takes 21 units. The rows of such fields are 24 apart, which leaves a small gap.
            rpt::TLabel* l = rotulo(QString::fromUtf8(titulo), left, top);
            l->Height = 10;
            rpt::TDBText* t = b.DBText(nome("DB"), QLatin1String(field), left, y + top + 9, width, 12, 7, false, alinha);
            return std::pair{l, t};
        };
        auto* logo = b.Add<rpt::TImage>(QStringLiteral("ppLogoEmpresa") + sufixo, 0, y, 80, 40);
        *logos[via] = logo;
        // What is put in cabecalho_ is hidden together when the carrier wants no issuer header. A
        // new control of the issuer's block has to be added here too, or it would stay visible.
        cabecalho_ << logo;
        // The issuer's block.
        cabecalho_ << b.DBText(nome("DB"), QStringLiteral("EMITENTE_RAZAO_SOCIAL"), 86, y, 300, 14, 9, true);
        for (const auto& [titulo, field, left, top, width] :
             {std::tuple{"CNPJ", "EMITENTE_CNPJ", 86.0, 15.0, 110.0}, std::tuple{"Inscr. Estadual", "EMITENTE_INSCRICAO_ESTADUAL", 200.0, 15.0, 100.0},
              std::tuple{"Endereço", "EMITENTE_ENDERECO", 86.0, 38.0, 220.0}, std::tuple{"CEP", "EMITENTE_CEP", 310.0, 38.0, 70.0}}) {
            const auto [l, t] = campo(titulo, field, left, top, width);
            cabecalho_ << l << t;
        }
        ppLabelTitulo[via] = rotulo(QStringLiteral("CARTA FRETE"), 392, 0, 10, true);
        ppLabelTitulo[via]->SetName(QStringLiteral("ppLabelTitulo") + sufixo);
        // The third copy's heading starts empty; ppCartaFreteBeforePrint fills it on a contract
        // and clears it otherwise.
        rpt::TLabel* cabeca = rotulo(via == 0 ? QStringLiteral("MOTORISTA") : via == 1 ? QStringLiteral("ADIANTAMENTO DE FRETE") : QString(),
                                     392, 17, 7, true);
        (via == 0 ? ppLabelMotorista : via == 1 ? ppLabelAdiantamento : ppLabelServico) = cabeca;
        cabeca->SetName(via == 0 ? QStringLiteral("ppLabelMotorista") : via == 1 ? QStringLiteral("ppLabelAdiantamento")
                                                                                  : QStringLiteral("ppLabelServico"));
        ppMemoAviso[via] = b.Add<rpt::TMemo>(QStringLiteral("ppMemoAviso") + QString::number(via + 1), 548, y, 170, 56);
        ppMemoAviso[via]->Font.setPointSizeF(5.5);
        ppMemoAviso[via]->Font.setBold(true);
        ppLabelSemValor[via] = rotulo(QStringLiteral("Sem Valor"), 180, 130, 60, true);
        ppLabelSemValor[via]->SetName(QStringLiteral("ppLabelSemValor") + sufixo);
        ppLabelSemValor[via]->Height = 90;
        // The stamp stays off until SemValor turns it on.
        ppLabelSemValor[via]->Enabled = false;
        campo("Data de Emissão", "DATA_EMISSAO", 392, 34, 70);
        campo("Viagem", "ID_CTE_VIAGEM", 470, 34, 70);
        b.BandLine(nome("Linha"), y + 60, 1);
        // The paying customer and the driver.
        campo("Cliente Pagador", "TOMADOR_NOME", 0, 64, 250);
        campo("Endereço", "TOMADOR_ENDERECO", 255, 64, 220);
        campo("Cidade", "TOMADOR_CIDADE", 480, 64, 120);
        campo("UF", "TOMADOR_UF", 605, 64, 20);
        campo("CEP", "TOMADOR_CEP", 630, 64, 80);
        campo("Motorista", "MOTORISTA_NOME", 0, 88, 190);
        campo("CPF", "MOTORISTA_CPF", 195, 88, 80);
        campo("RG", "MOTORISTA_RG", 280, 88, 70);
        campo("Fone", "MOTORISTA_FONE", 355, 88, 75);
        campo("CNH", "MOTORISTA_CNH", 435, 88, 80);
        campo("Vencimento CNH", "MOTORISTA_VENCIMENTO_CNH", 520, 88, 70);
        campo("PIS", "MOTORISTA_PIS", 595, 88, 115);
        campo("Chave CT-e", "CHAVE_ACESSO", 0, 112, 300);
        campo("Carta Frete Nº", "NUMERO_CARTA_FRETE", 310, 112, 80);
        campo("CT-e", "CTE_NUMERO", 400, 112, 100);
        // The goods.
        rotulo(QStringLiteral("M E R C A D O R I A    T R A N S P O R T A D A "), 0, 136, 7, true);
        campo("Natureza Carga", "PRODUTO_PREDOMINANTE", 0, 148, 140);
        campo("Valor Mercadoria", "VALOR_TOTAL_CARGA", 145, 148, 80, rpt::taRightJustify);
        campo("Quant kg/ton/m³", "QUANTIDADE_CARGA", 230, 148, 90);
        campo("Nota Fiscal", "NOTAS_FISCAIS", 325, 148, 120);
        campo("Local de Coleta", "LOCAL_COLETA", 450, 148, 130);
        campo("Local de Entrega", "LOCAL_ENTREGA", 585, 148, 130);
        // The owner of the vehicles and the vehicles.
        campo("Proprietário", "SUBCONTRATADO_NOME", 0, 172, 250);
        campo("CNPJ / CPF", "SUBCONTRATADO_CPF_CNPJ", 255, 172, 110);
        campo("Insc. Est. / RG", "SUBCONTRATADO_INSCRICAO", 370, 172, 100);
        campo("Endereço", "SUBCONTRATADO_ENDERECO", 475, 172, 240);
        for (int v = 1; v <= 4; ++v) {
            const double left = (v - 1) * 180.0;
            // The temporary byte array lives until the end of this statement, long enough for
            // campo to use the name; the pointer must not be kept. Vehicle 4 starts at 540 and its
            // brand ends at 712.
            campo("Placa", QStringLiteral("PLACA%1").arg(v).toLatin1().constData(), left, 196, 70);
            campo("Marca", QStringLiteral("MARCA%1").arg(v).toLatin1().constData(), left + 72, 196, 100);
        }
        b.BandLine(nome("Linha"), y + 220, 1);
        // The freight's two compositions.
        rotulo(QStringLiteral("C O M P O S I Ç Ã O   D O   D O   F R E T E   -   M O T O R I S T A"), 0, 224, 6, true);
        rotulo(QStringLiteral("C O M P O S I Ç Ã O   D O   D O   F R E T E   -   P E S O   C H E G A D A "), 380, 224, 6, true);
        struct Linha { const char* titulo; const char* campo; };
        const Linha motorista[] = {{"Valor do Frete", "VALOR_TOTAL_SUBCONTRATACAO"}, {"Frete Combinando R$", "VALOR_COMBINADO"},
                                   {"(-) Seguro", "VALOR_SEGURO"}, {"(-) Pedágio", "VALOR_PEDAGIO"}, {"(-) INSS", "VALOR_INSS"},
                                   {"(-) SEST/SENAT", "VALOR_SEST_SENAT"}, {"(-) Adiantamento", "VALOR_ADIANTAMENTO"},
                                   {"(-) IRRF", "VALOR_IRRF"}, {"(-) Outros", "VALOR_OUTROS"}, {"Saldo a Receber", "SALDO_RECEBER"}};
        // Two columns filled row by row; i / 2 is an integer division, so a pair shares its top.
        // Entry 3 lands at left 185, top 248, and entry 9, the balance to receive, at left 185,
        // top 284 and in bold. The count 10 must follow the size of the array.
        for (int i = 0; i < 10; ++i) {
            const double left = (i % 2) * 185.0, top = 236 + (i / 2) * 12.0;
            rotulo(QString::fromUtf8(motorista[i].titulo), left, top + 1, 6, i == 9);
            b.DBText(nome("DB"), QLatin1String(motorista[i].campo), left + 90, y + top, 85, 12, 7, i == 9, rpt::taRightJustify);
        }
        const Linha chegada[] = {{"Peso Chegada", "QUANTIDADE_ENTREGUE"}, {"Tolerância %", "PERCENTUAL_TOLERANCIA"},
                                 {"Descontar Quebras", "TIPO_TOLERANCIA"}, {"(-) Falta Mercadoria kg", "FALTA_KG"}};
        // One column, 12 units per row: the last entry's field sits at 272 within the copy, its
        // label one unit lower.
        for (int i = 0; i < 4; ++i) {
            rotulo(QString::fromUtf8(chegada[i].titulo), 380, 237 + i * 12.0);
            b.DBText(nome("DB"), QLatin1String(chegada[i].campo), 480, y + 236 + i * 12.0, 90, 12, 7, false, rpt::taRightJustify);
        }
        campo("Obs.", "OBSERVACAO", 0, 300, 420);
        rotulo(QStringLiteral("______________________________________"), 480, 312, 7);
        b.DBText(nome("DB"), QStringLiteral("FUNCIONARIO"), 480, y + 324, 230, 12, 7, false, rpt::taCenter);
        // A cutting line goes only between copies, at 339 and 684; the last copy has none below
        // it.
        if (via < 2)
            b.BandLine(nome("Corte"), y + AlturaVia - 6, 2);
    }
    // The order matters: the first call decides whether the logo is enabled and the second reads
    // that. The handler holds this, so the object has to stay in place for as long as the report
    // can print.
    ppDetailBand7->BeforePrint = [this](rpt::TBand&, bool&) {
        ppCartaFreteBeforePrint();
        ppDetailBand7BeforePrint();
    };
}

// The setting holds for the letters printed afterwards until it is called again, so a normal
// printing after a stamped one needs SemValor(false).
void CartaFrete::SemValor(bool mostra)
{
    for (rpt::TLabel* l : ppLabelSemValor)
        l->Enabled = mostra;
}

void CartaFrete::ppDetailBand7BeforePrint()
{
    // The three logos are enabled and tagged together, so the first speaks for all. A letter with
    // a hidden header leaves the tag at 0, and the logo is loaded at the first later letter that
    // shows it.
    if (!ppLogoEmpresa->Enabled || ppLogoEmpresa->Tag() != 0)
        return;
    // Tagged before reading, so that an absent logo also counts as done.
    for (rpt::TImage* logo : {ppLogoEmpresa, ppLogoEmpresa1, ppLogoEmpresa2})
        logo->SetTag(1);
    if (const std::optional<QImage> imagem = U_NORIX::LogotipoEmpresa()) {
        for (rpt::TImage* logo : {ppLogoEmpresa, ppLogoEmpresa1, ppLogoEmpresa2})
            logo->Picture = imagem->copy();
    }
}

void CartaFrete::ppCartaFreteBeforePrint()
{
    db::TDataSet* carta = ppCartaFrete->DataSet();
    // Trimmed, so a registration of blanks only does not make the letter a contract.
    const QString ciot = texto(carta, "REGISTRO_CIOT").trimmed();
    const bool contrato = !ciot.isEmpty();
    const QString atencao = QStringLiteral("A T E N Ç Ã O");
    if (contrato) {
        // On a contract the three copies carry the same notice; otherwise each has its own text.
        // Both branches write the memos and the third heading, because the previous letter may
        // have been of the other kind.
        for (rpt::TMemo* m : ppMemoAviso)
            m->Lines = {atencao, QStringLiteral("NÃO NEGOGIAVEL EM POSTOS DE COMBUSTÍVEIS"), QStringLiteral("REGISTRO NO CIOT: ") + ciot};
        ppLabelServico->SetCaption(QStringLiteral("RODOVIÁRIO DE BENS"));
    } else {
        ppMemoAviso[2]->Lines = {atencao, QStringLiteral("VALIDO PARA TROCA EM POSTOS DE COMBUSTÍVEIS"),
                                 QStringLiteral("EM ATÉ 10 DIAS DA EMISSÃO")};
        ppMemoAviso[0]->Lines = {atencao, QStringLiteral("NO PAGAMENTO DE ADIANTAMENTO CHECAR NOTA FISCAL,"),
                                 QStringLiteral("PLACA E DADOS DO MOTORISTA")};
        ppMemoAviso[1]->Lines = {atencao, QStringLiteral("NÃO VALE PARA RECEBIMENTO DE FRETE")};
        ppLabelServico->SetCaption(QString());
    }
    // Titles are enabled again here because an earlier letter may have hidden them below.
    for (rpt::TLabel* t : ppLabelTitulo) {
        t->SetCaption(contrato ? QStringLiteral("CONTRATO DE TRANSPORTES") : QStringLiteral("CARTA FRETE"));
        t->Enabled = true;
    }
    // Only the exact text "1" asks for removal. Then a letter without CIOT loses issuer block,
    // logo, headings and titles, while a contract keeps all of these but the titles.
    const bool retiraCabecalho = texto(carta, "RETIRAR_CABECALHO") == u"1";
    for (rpt::TPrintable* p : cabecalho_)
        p->Enabled = !retiraCabecalho || contrato;
    for (rpt::TLabel* l : {ppLabelAdiantamento, ppLabelMotorista, ppLabelServico})
        l->Enabled = !retiraCabecalho || contrato;
    if (retiraCabecalho)
        for (rpt::TLabel* t : ppLabelTitulo)
            t->Enabled = false;
}

} // namespace edoc
