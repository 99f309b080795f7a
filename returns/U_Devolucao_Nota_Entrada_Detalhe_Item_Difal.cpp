// The DIFAL tab of the returned item window: its fields and the calculation of the rate difference
// between the supplier's and the company's states.
#include "returns/U_Devolucao_Nota_Entrada_Detalhe_Item.h"

#include "framework/Componentes.h"
#include "core/Exceptions.h"
#include "returns/U_Calculo_Difal.h"
#include "returns/U_Devolucao_Nota_Entrada_Detalhe.h"

// Builds the DIFAL tab on the item's row and calculates the rate difference into that row's DIFAL
// fields. The button runs CalculaDifal, which settles the form of calculation, checks the rates,
// and writes the destination base, the two states' shares and the poverty fund. The click then
// goes on to the fund edit's leave handler, because the fund can be deducted from the PIS/COFINS
// bases. An exception in the calculation, the abort included, skips that last step.
void TF_Devolucao_Nota_Entrada_Detalhe_Item::CriaAbaDifal()
{
    using Self = TF_Devolucao_Nota_Entrada_Detalhe_Item;
    // The label sits at `top` and its edit 16 below, so top 48 puts the edit at 64. Columns are
    // 132 apart: 120 of edit plus a gap of 12.
    const auto edit = [this](const QString& nome, const char* campo, const QString& titulo, int left, int top) {
        CriaLabel(this, tbDifal, QStringLiteral("Lbl") + nome, titulo, left, top);
        return CriaDBEdit(this, tbDifal, nome, DS_Item, QLatin1String(campo), left, top + 16, 120);
    };
    edtDifaBaseCalcUFTermino = edit(QStringLiteral("edtDifaBaseCalcUFTermino"), "DIFAL_BASE_ICMS_DESTINO",
                                    QStringLiteral("Base Calc. UF Término"), 8, 4);
    edtDifaAliquotaUFDestino = edit(QStringLiteral("edtDifaAliquotaUFDestino"), "DIFAL_ALIQUOTA_ICMS_DESTINO",
                                    QStringLiteral("Alíquota UF Término"), 140, 4);
    edtDifaPercentualPartilha = edit(QStringLiteral("edtDifaPercentualPartilha"), "DIFAL_PERCENTUAL_PARTILHA",
                                     QStringLiteral("Percentual Partilha"), 272, 4);
    edtDifaAliquotaInterEstadual = edit(QStringLiteral("edtDifaAliquotaInterEstadual"), "DIFAL_ALIQUOTA_INTERESTADUAL",
                                        QStringLiteral("Alíquota InterEstadual"), 404, 4);
    edtDifaValorICMSInicio = edit(QStringLiteral("edtDifaValorICMSInicio"), "DIFAL_VALOR_ICMS_INICIO",
                                  QStringLiteral("Valor ICMS Início"), 8, 48);
    edtDifaValorICMSDestino = edit(QStringLiteral("edtDifaValorICMSDestino"), "DIFAL_VALOR_ICMS_DESTINO",
                                   QStringLiteral("Valor ICMS Término"), 140, 48);
    edtDifaPercentualPobreza = edit(QStringLiteral("edtDifaPercentualPobreza"), "DIFAL_PERCENTUAL_POBREZA",
                                    QStringLiteral("% Combate Pobreza"), 272, 48);
    edtDifaValorCombatePobreza = edit(QStringLiteral("edtDifaValorCombatePobreza"), "DIFAL_VALOR_COMBATE_POBREZA",
                                      QStringLiteral("Valor Combate Pobreza"), 404, 48);
    edtAliquotaReducaoUfDest = edit(QStringLiteral("edtAliquotaReducaoUfDest"), "DIFAL_ALIQUOTA_REDUCAO_DESTINO",
                                    QStringLiteral("Alíq. Redução UF Término"), 8, 92);
    btnCalculoDifal = CriaSpeedButton(this, tbDifal, QStringLiteral("btnCalculoDifal"), QStringLiteral("Calcular"), 140, 106, 100, 26);
    btnCalculoDifal->OnClick = ui::Method(this, &Self::btnCalculoDifalClick);
    edtDifaValorCombatePobreza->OnExit = ui::Method(this, &Self::edtDifaValorCombatePobrezaExit);
    tbDifal->OnShow = ui::Method(this, &Self::tbDifalShow);
}

void TF_Devolucao_Nota_Entrada_Detalhe_Item::CalculaDifal()
{
    db::TQuery* entrada = Editor()->Q_Entrada;
    const auto e = [&](const char* c) { return entrada->FieldByName(QLatin1String(c)); };
    const auto en = [&](const char* c) { return e(c)->IsNull() ? 0.0 : e(c)->AsFloat(); };
    // Q_Entrada must stand on this item's entry before e() and en() read the states, supplier and
    // date from its current row.
    entrada->Locate(QStringLiteral("ID_ENTRADA_NOTA_DEVOLUCAO"), Campo("ID_ENTRADA_NOTA_DEVOLUCAO")->Value());
    QString forma = Texto("FORMA_CALCULO_DIFAL");
    // A form already stored in the item wins; the lookup runs only while the field is empty.
    if (forma.isEmpty())
        RetornaFormaCalculoDifal(Texto("CODIGO_SITUACAO_TRIBUTARIA"), e("UF_CLIENTE_FORNECEDOR")->AsString(),
                                 e("UF_EMPRESA")->AsString(), en("CODIGO_FORNECEDOR"), Numero("CODIGO_MATERIAL"),
                                 en("SEQUENCIAL_CATEGORIA_ENTRADA"), en("NATUREZA_ESTABELECIMENTO"), en("ENQUADRAMENTO"),
                                 Numero("ID_CLASSIFICACAO_FISCAL"), Numero("CODIGO_NATUREZA_OPERACAO"),
                                 e("DATA_ENTRADA")->Value(), forma);
    // Whatever follows, the item keeps the form it was calculated with.
    const auto guardaForma = [&] { Atribui("FORMA_CALCULO_DIFAL", forma); };
    try {
        if (Numero("DIFAL_PERCENTUAL_POBREZA") <= 0)
            Atribui("DIFAL_PERCENTUAL_POBREZA", 0.0);
        // With no share given, the destination state takes 100 %, which leaves 0 for the state of
        // origin.
        if (Numero("DIFAL_PERCENTUAL_PARTILHA") == 0)
            Atribui("DIFAL_PERCENTUAL_PARTILHA", 100.0);
        const double destino = Numero("DIFAL_ALIQUOTA_ICMS_DESTINO");
        const double interestadual = Numero("DIFAL_ALIQUOTA_INTERESTADUAL");
        const double partilha = Numero("DIFAL_PERCENTUAL_PARTILHA");
        const double pobreza = Numero("DIFAL_PERCENTUAL_POBREZA");
        const double reducao = Numero("DIFAL_ALIQUOTA_REDUCAO_DESTINO");
        const double baseIcms = Numero("BASE_CALCULO_ICMS");
        if (forma != QLatin1String("U") && destino >= 100) {
            // The dual base divides by what is left of 100 %: such a rate cannot be calculated.
            ui::MessageDlg(QStringLiteral("A Alíquota UF Término deve ser menor que 100%.") + QChar(u'\n')
                               + QStringLiteral("Por Favor Verifique!"),
                           ui::mtWarning, {ui::mbOK});
            if (edtDifaAliquotaUFDestino->CanFocus())
                edtDifaAliquotaUFDestino->SetFocus();
            // The form is stored before the abort leaves the method; the DIFAL values keep what
            // they had.
            guardaForma();
            core::Abort();
        }
        if (destino > 0 && interestadual > 0 && partilha > 0) {
            // Without a merchandise value the earlier results stay as they are; they are not
            // zeroed as in the branch for absent rates.
            if (Numero("VALOR_MERCADORIA") <= 0) {
                guardaForma();
                return;
            }
            // Two roundings that treat halves differently, with their arguments in opposite order.
            // Swapping E2 and R2 can move a result by a cent.
            const auto E2 = [](double v) { return TF_Devolucao_Nota_Entrada_Detalhe::Redonda(2, v); };
            const auto R2 = [this](double v) { return Redonda(v, 2); };
            const double diferencial = CalculaDiferencialAliquota(destino, interestadual);
            // The base comes first because the value is calculated from it. Both are replaced
            // below when a reduction, or the fund outside form U, applies.
            const double baseServidor = CalculaBaseDifal(forma, baseIcms, diferencial, interestadual, destino, 0, 0);
            const double valorServidor = CalculaValorDifal(forma, baseIcms, diferencial, interestadual, destino, baseServidor);
            // ICMS already due at origin: 12 % of a base of 1000 gives 120.
            const double icmsOrigem = E2(interestadual * baseIcms / 100);
            double valor = 0;
            if (forma == QLatin1String("U")) {
                Atribui("DIFAL_BASE_ICMS_DESTINO", baseServidor);
                valor = valorServidor;
                // Only the value uses the reduced base. With base 1000, reduction 10 and rate 18,
                // it is 900 * 18 % - 120 = 42, while the stored destination base stays 1000.
                if (reducao > 0) {
                    const double reduzida = R2(baseServidor - baseServidor * reducao / 100);
                    valor = E2(destino / 100 * reduzida) - icmsOrigem;
                }
                Atribui("DIFAL_VALOR_ICMS_DESTINO", R2(partilha / 100 * valor));
                Atribui("DIFAL_VALOR_ICMS_INICIO", R2((100 - partilha) / 100 * valor));
                // In form U the fund is taken on the destination base and is not deducted from the
                // shared value.
                Atribui("DIFAL_VALOR_COMBATE_POBREZA", pobreza > 0 ? R2(pobreza / 100 * Numero("DIFAL_BASE_ICMS_DESTINO")) : 0.0);
            } else {
                // The destination tax is part of its own base. With base 1000, origin ICMS 120,
                // rate 18 and fund 2, 880 / (1 - 0.20) gives 1100, and the value is 220 - 120 =
                // 100.
                if (reducao > 0 || pobreza > 0) {
                    double b = R2(baseIcms - icmsOrigem);
                    if (reducao > 0)
                        b = R2(b - reducao * b / 100);
                    double f = (destino + pobreza) / 100;
                    // Rate and fund together may reach 100 %, as 98 + 2 do. The fund is then left
                    // out of the divisor, giving 0.98, so 1 - f stays above zero.
                    if (f >= 1 && destino < 100)
                        f = destino / 100;
                    Atribui("DIFAL_BASE_ICMS_DESTINO", R2(b / (1 - f)));
                    valor = R2(Numero("DIFAL_BASE_ICMS_DESTINO") * f) - icmsOrigem;
                } else {
                    Atribui("DIFAL_BASE_ICMS_DESTINO", baseServidor);
                    valor = valorServidor;
                }
                // Here the fund is taken on the item's own ICMS base and leaves the difference
                // before the split: 2 % of 1000 is 20, so 100 - 20 = 80 is shared.
                const double fundo = pobreza > 0 ? R2(pobreza / 100 * baseIcms) : 0.0;
                Atribui("DIFAL_VALOR_COMBATE_POBREZA", fundo);
                const double valorDestino = R2((valor - fundo) * partilha / 100);
                Atribui("DIFAL_VALOR_ICMS_DESTINO", valorDestino);
                // The origin share is the remainder, not a second percentage, so both shares add
                // up to the value less the fund.
                Atribui("DIFAL_VALOR_ICMS_INICIO", R2(valor - fundo - valorDestino));
            }
        } else {
            // Without all three rates, old results are cleared. Only an absent destination rate is
            // reported, and the method still ends normally, so the caller goes on.
            for (const char* c : {"DIFAL_BASE_ICMS_DESTINO", "DIFAL_VALOR_ICMS_INICIO", "DIFAL_VALOR_ICMS_DESTINO",
                                   "DIFAL_VALOR_COMBATE_POBREZA"})
                Atribui(c, 0.0);
            if (destino <= 0) {
                ui::MessageDlg(QStringLiteral("A Alíquota UF Término não foi informada.") + QChar(u'\n')
                                   + QStringLiteral("Por Favor Verifique!"),
                               ui::mtWarning, {ui::mbOK});
                if (edtDifaAliquotaUFDestino->CanFocus())
                    edtDifaAliquotaUFDestino->SetFocus();
            }
        }
    } catch (...) {
        // Covers a failure in any step above, then passes the same exception on.
        guardaForma();
        throw;
    }
    guardaForma();
}

void TF_Devolucao_Nota_Entrada_Detalhe_Item::btnCalculoDifalClick(core::TObject* Sender)
{
    // Results that are all zero or below hold nothing to lose, so the question is asked only when
    // a value would be overwritten.
    if (Numero("DIFAL_VALOR_ICMS_INICIO") <= 0 && Numero("DIFAL_VALOR_ICMS_DESTINO") <= 0
        && Numero("DIFAL_VALOR_COMBATE_POBREZA") <= 0)
        CalculaDifal();
    else if (ui::Application->MessageBox(QStringLiteral("Deseja recalcular o DIFAL? Os valores da aba DIFAL serão atualizados."),
                                         QString(), ui::MB_YESNO | ui::MB_ICONQUESTION)
             == ui::IDYES)
        CalculaDifal();
    // Runs after a "no" as well; it touches PIS/COFINS, not the DIFAL values.
    edtDifaValorCombatePobrezaExit(Sender);
}

void TF_Devolucao_Nota_Entrada_Detalhe_Item::edtDifaValorCombatePobrezaExit(core::TObject*)
{
    db::TDataSet* cabecalho = Editor()->MainTable;
    // The fund matters to PIS/COFINS only for a supplier whose flag is 1 and an item with
    // highlighted ICMS. The flags then ask for the PIS/COFINS bases and values and leave ICMS and
    // IPI off.
    if (LiminarExcluiIcmsBasePis(cabecalho->FieldByName(QStringLiteral("CODIGO_FORNECEDOR"))->AsFloat()) == 1
        && Numero("VALOR_ICMS_DESTACADO_NFE") > 0)
        verifica_situacao(Texto("CODIGO_SITUACAO_TRIBUTARIA"), Texto("SITUACAO_TRIBUTARIA_IPI"),
                          Texto("SITUACAO_TRIBUTARIA_PIS"), false, false, false, false, false, true, false, true, true,
                          false);
}

void TF_Devolucao_Nota_Entrada_Detalhe_Item::tbDifalShow(core::TObject*)
{
    // The base edit may be unable to take the focus, so this is checked before setting it.
    if (edtDifaBaseCalcUFTermino->CanFocus())
        edtDifaBaseCalcUFTermino->SetFocus();
}
