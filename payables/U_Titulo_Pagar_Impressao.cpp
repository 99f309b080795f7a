// The listing of the payables list ("&Imprime"): the titles the list shows with the status boxes
// and company they were searched by, their amounts and the totals.
#include "payables/U_Titulo_Pagar.h"

#include "framework/Componentes.h"
#include "framework/U_Preview.h"
#include "globals/U_NORIX.h"
#include "core/FormatFloat.h"
#include "platform/report/ReportBuilder.h"

using namespace U_NORIX;

// Builds the report band by band from the open list query, then previews it. The detail band is
// bound to the query's fields, while the totals are summed beforehand in a pass of their own and
// printed as fixed text. The display formats are changed on the list's own query for this, so they
// are put back when the preview ends, whether it returns or throws.
void TF_Titulo_Pagar::B_PrintClick(core::TObject*)
{
    if (!Q_TituloPagar->Active())
        return;
    rpt::TReport r(nullptr);
    r.SetName(QStringLiteral("ppRelatorio"));
    r.Title = QStringLiteral("Listagem de Títulos a Pagar");
    auto* cabecalho = new rpt::TBand(&r, rpt::rbPageHeader);
    cabecalho->Height = 96;
    rpt::TBandBuilder b(&r, cabecalho);
    // Without a logo the header keeps its layout, since the labels start at 230, clear of the
    // 110-wide image area.
    if (const std::optional<QImage> logo = LogotipoEmpresa())
        b.Add<rpt::TImage>(QStringLiteral("ppImage1"), 0, 0, 110, 46)->Picture = *logo;
    b.Label(QStringLiteral("ppLabelTitulo"), QStringLiteral("Listagem de Títulos a Pagar"), 230, 4, 12, true);
    const auto marca = [](const ui::TCheckBox* c) { return c->Checked() ? QStringLiteral("[X] ") : QStringLiteral("[ ] "); };
    // Each box moves 90 to the right, so the four stand at 230, 320, 410 and 500.
    int left = 230;
    for (const auto& [caixa, legenda] : {std::pair{CheckBox1, "Abertos"}, {CheckBox2, "Liquidados"}, {CheckBox3, "Vencidos"},
                                         {CheckBox4, "PagFor"}}) {
        b.Label(QStringLiteral("ppCheck") + QLatin1String(legenda), marca(caixa) + QLatin1String(legenda), left, 30);
        left += 90;
    }
    b.Label(QStringLiteral("ppLabelEmpresa"), QStringLiteral("Empresa: ") + Combo_Empresa->Text(), 230, 50);
    struct Coluna {
        const char* campo;
        const char* titulo;
        double left, width;
        bool valor;
    };
    // Each column starts 2 units after the one before it ends, for example 438 + 66 = 504 and the
    // next at 506. The four amounts must stay last and in the order of valores, because the totals
    // find their column by position.
    const Coluna colunas[] = {{"CODIGO_EMPRESA", "Emp.", 0, 26, false},
                              {"SEQUENCIAL_TITULO_PAGAR", "Chave", 28, 40, false},
                              {"CODIGO_ESPECIE", "Esp.", 70, 30, false},
                              {"NUMERO_TITULO", "Número", 102, 66, false},
                              {"RAZAO_SOCIAL_FORNECEDOR", "Favorecido", 170, 150, false},
                              {"DATA_EMISSAO", "Emissão", 322, 56, false},
                              {"DATA_VENCIMENTO", "Vencimento", 380, 56, false},
                              {"VALOR", "Vr. Original", 438, 66, true},
                              {"VALOR_ABERTO", "Vr. Aberto", 506, 66, true},
                              {"VALOR_ATUALIZADO", "Vr. Atualizado", 574, 70, true},
                              {"VALOR_PAGO", "Vr.Pago", 646, 66, true}};
    auto* detalhe = new rpt::TBand(&r, rpt::rbDetail);
    detalhe->Height = 14;
    rpt::TBandBuilder d(&r, detalhe);
    for (const Coluna& c : colunas) {
        b.Label(QStringLiteral("ppLabel") + QLatin1String(c.campo), QString::fromUtf8(c.titulo), c.left, 78, 7, true);
        d.DBText(QStringLiteral("ppDB") + QLatin1String(c.campo), QLatin1String(c.campo), c.left, 0, c.width, 14, 7, false,
                 c.valor ? rpt::taRightJustify : rpt::taLeftJustify);
    }
    // The amounts as the listing prints them; the list's own formats come back afterwards.
    const char* const valores[] = {"VALOR", "VALOR_ABERTO", "VALOR_ATUALIZADO", "VALOR_PAGO"};
    // Saved in the order of valores, the order in which restaura reads them back by index.
    QStringList formatos;
    for (const char* c : valores) {
        db::TField* f = Q_TituloPagar->FieldByName(QLatin1String(c));
        formatos << f->DisplayFormat;
        f->DisplayFormat = QStringLiteral("##,##0.00");
    }
    r.SetDataSet(Q_TituloPagar);
    double total[4] = {0, 0, 0, 0};
    // Has to follow SetDataSet, as it walks the records of that data set and each call reads the
    // current one.
    r.ForEachRecord([&] {
        for (int i = 0; i < 4; ++i)
            total[i] += Q_TituloPagar->FieldByName(QLatin1String(valores[i]))->AsFloat();
    });
    auto* sumario = new rpt::TBand(&r, rpt::rbSummary);
    sumario->Height = 20;
    rpt::TBandBuilder s(&r, sumario);
    s.BandLine(QStringLiteral("ppLine1"), 0, 2);
    s.Label(QStringLiteral("ppLabelTotal"), QStringLiteral("Total"), 380, 4, 8, true);
    // Entry 7 is VALOR, so i = 2 places the VALOR_ATUALIZADO total at colunas[9], left 574 and
    // width 70, under its own column.
    for (int i = 0; i < 4; ++i) {
        rpt::TLabel* l = s.Label(QStringLiteral("ppTotal") + QLatin1String(valores[i]),
                                 core::FormatFloat(QStringLiteral("##,##0.00"), total[i]), colunas[7 + i].left, 4, 7, true);
        // A fixed width is what lets right alignment line the total up with the amounts above; a
        // label sized to its text would end at varying places.
        l->AutoSize = false;
        l->Width = colunas[7 + i].width;
        l->Alignment = rpt::taRightJustify;
    }
    auto* rodape = new rpt::TBand(&r, rpt::rbPageFooter);
    rodape->Height = 20;
    rpt::TBandBuilder f(&r, rodape);
    f.Label(QStringLiteral("ppLabelSistema"), QStringLiteral("NORIX - Sistemas Corporativos"), 0, 2);
    // The date as this system writes dates, day first.
    f.Label(QStringLiteral("ppLabelEmissao"), QStringLiteral("Emissão: ")
                                                  + DataHoraServidor().toQDateTime().toString(QStringLiteral("dd/MM/yyyy h:mm:ss")),
            200, 2);
    auto* pagina = f.Add<rpt::TSysData>(QStringLiteral("ppSystemVariable1"), 420, 2, 100, 17);
    pagina->Data = rpt::sdPageNumber;
    pagina->Text = QStringLiteral("Página ");
    f.Label(QStringLiteral("ppLabelUsuario"), QStringLiteral("Usuário: ") + UsuarioBanco(), 560, 2);

    // Undoes both changes made for the preview, the disabled panel and the print formats, and is
    // called on the normal and the failing path.
    const auto restaura = [&] {
        HabilitaControles(*Panel1, true);
        for (int i = 0; i < 4; ++i)
            Q_TituloPagar->FieldByName(QLatin1String(valores[i]))->DisplayFormat = formatos.at(i);
    };
    HabilitaControles(*Panel1, false);
    try {
        // The preview form lives only inside the try block, so it is gone before restaura runs and
        // before the report it shows is destroyed.
        core::Owned<TF_Preview> preview(core::Create<TF_Preview>(this));
        preview->Execute(&r);
    } catch (...) {
        restaura();
        throw;
    }
    restaura();
}
