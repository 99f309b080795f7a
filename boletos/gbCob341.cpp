// Banks 341 and 653: the same CNAB 400 remittance and return, each with its own code and name.
#include <algorithm>

#include "boletos/gbCob.h"
#include "core/Exceptions.h"
#include "globals/RotinasDigitos.h"

namespace boletos::gbcob {

namespace {

// Turns the title's operation into the instruction that gerarRemessa puts at columns 109-110 of
// the detail. An operation outside this list throws and stops the whole remittance, with both of
// the title's numbers in the message so that it can be found.
QString codigoComando(const TgbTitulo& t)
{
    switch (t.TipoOcorrencia) {
    case toRemessaRegistrar: return QStringLiteral("01");
    case toRemessaBaixar: return QStringLiteral("02");
    case toRemessaConcederAbatimento: return QStringLiteral("04");
    case toRemessaCancelarAbatimento: return QStringLiteral("05");
    case toRemessaAlterarVencimento: return QStringLiteral("06");
    case toRemessaAlterarNumeroControle: return QStringLiteral("08");
    case toRemessaProtestar: return QStringLiteral("09");
    case toRemessaCancelarInstrucaoProtesto: return QStringLiteral("18");
    case toRemessaDispensarJuros: return QStringLiteral("47");
    default:
        throw core::Exception(QStringLiteral("Ocorrência inválida em remessa - Nosso número: %1 / Seu número: %2")
                                  .arg(t.NossoNumero, t.SeuNumero));
    }
}

// Unlike codigoComando, an unlisted kind does not throw but goes out as "99". The "Indicacao"
// kinds share the code of their plain form, so the distinction is lost in the file: especieRetorno
// turns "01" back into edDuplicataMercantil only.
QString codigoEspecie(TEspecieDocumento e)
{
    switch (e) {
    case edDuplicataMercantil: case edDuplicataMercantialIndicacao: return QStringLiteral("01");
    case edNotaPromissoria: case edNotaPromissoriaRural: return QStringLiteral("02");
    case edNotaSeguro: return QStringLiteral("03");
    case edMensalidadeEscolar: return QStringLiteral("04");
    case edRecibo: return QStringLiteral("05");
    case edContrato: return QStringLiteral("06");
    case edCosseguros: return QStringLiteral("07");
    case edDuplicataServico: case edDuplicataServicoIndicacao: return QStringLiteral("08");
    case edLetraCambio: return QStringLiteral("09");
    case edNotaDebito: return QStringLiteral("13");
    default: return QStringLiteral("99");
    }
}

TEspecieDocumento especieRetorno(const RegistroRetorno& r, int de, int ate)
{
    // A blank field is settled here, before the number is read, and counts as edOutros just as an
    // unlisted code does.
    if (r.Texto(de, ate).trimmed().isEmpty())
        return edOutros;
    switch (r.Inteiro(de, ate, "espécie do título")) {
    case 1: return edDuplicataMercantil;
    case 2: return edNotaPromissoria;
    case 3: return edNotaSeguro;
    case 4: return edMensalidadeEscolar;
    case 5: return edRecibo;
    case 6: return edContrato;
    case 7: return edCosseguros;
    case 8: return edDuplicataServico;
    case 9: return edLetraCambio;
    case 13: return edNotaDebito;
    default: return edOutros;
    }
}

TTipoOcorrencia ocorrenciaRetorno(int codigo)
{
    // Many codes fold into one result, for instance 6 and 8 both mean settled, so the mapping
    // cannot be undone. That is why lerRetorno also keeps the raw two characters in
    // OcorrenciaOriginal. An unlisted code is no error and becomes toRetornoOutrasOcorrencias.
    switch (codigo) {
    case 2: return toRetornoRegistroConfirmado;
    case 3: return toRetornoRegistroRecusado;
    case 6: case 8: return toRetornoLiquidado;
    case 9: return toRetornoBaixado;
    case 11: return toRetornoTituloEmSer;
    case 12: return toRetornoAbatimentoConcedido;
    case 13: return toRetornoAbatimentoCancelado;
    case 14: return toRetornoVencimentoAlterado;
    case 16: case 17: return toRetornoComandoRecusado;
    case 19: return toRetornoRecebimentoInstrucaoProtestar;
    case 20: return toRetornoRecebimentoInstrucaoSustarProtesto;
    case 23: return toRetornoEncaminhadoACartorio;
    case 32: return toRetornoProtestado;
    case 34: case 45: return toRetornoDespesasProtesto;
    case 35: case 46: return toRetornoDespesasSustacaoProtesto;
    case 26: case 27: case 28: case 29: case 30: case 33: case 36: case 37: case 38: case 39: case 40:
    case 41: case 42: case 43: case 44: case 48: case 51: case 52: case 53: case 54: case 55: case 56:
        return toRetornoDebitoTarifas;
    default: return toRetornoOutrasOcorrencias;
    }
}

TTipoInscricao inscricaoRetorno(const QString& campo)
{
    // The comparison is with the exact two-character text, so a blank field, or "1 " without its
    // leading zero, gives tiOutro.
    return campo == QLatin1String("01") ? tiPessoaFisica : campo == QLatin1String("02") ? tiPessoaJuridica : tiOutro;
}


// Writes a header, one detail per title and a trailer, each 400 columns wide. Failures leave by
// exception, at which point remessa may already hold the header and some details, so its content
// counts only when the call returns true.
bool gerarRemessa(const QString& codigo, const QString& nome, TgbCobranca& cob, LinhasRemessa& remessa)
{
    remessa.clear();
    // The header speaks for the whole file but takes its account and holder from the first title
    // alone. Each detail below uses its own title's account.
    const TgbTitulo& primeiro = cob.PrimeiroTituloRemessa();
    const TgbContaBancaria& cp = primeiro.Cedente.ContaBancaria;
    // The widths must add up to 400: 11 + 15 + 4 + 2 + 5 + 1 + 8 + 30 + 3 + 15 + 6 + 294 + 6. The
    // last six are the record's sequence number, and the header is always record 1.
    remessa << QStringLiteral("01REMESSA01") + L(QStringLiteral("COBRANCA"), 15) + Z(cp.CodigoAgencia, 4)
                   + QStringLiteral("00") + Z(cp.NumeroConta, 5) + L(cp.DigitoConta, 1) + QString(8, QLatin1Char(' '))
                   + L(primeiro.Cedente.Nome, 30) + Z(cp.Banco.Codigo(), 3) + L(cp.Banco.Nome(), 15)
                   + DataCnab(cob.DataArquivo, false) + QString(294, QLatin1Char(' ')) + QStringLiteral("000001");
    QString endereco;   // one buffer for every title's address
    // Declared outside the loop because the trailer needs the final count.
    int i = 0;
    for (; const TgbTitulo* titulo = cob.TituloRemessa(i); ++i) {
        const TgbTitulo& t = *titulo;
        const TgbContaBancaria& c = t.Cedente.ContaBancaria;
        // Checked for each title, since one file can carry a single bank's titles only.
        if (c.Banco.Codigo() != codigo)   // kept three wide
            throw core::Exception(QStringLiteral("Titulo não pertence ao banco %1 - %2").arg(codigo, nome));
        // Worked out before the line is begun, so an unsupported operation is reported ahead of
        // any trouble with the fields.
        const QString comando = codigoComando(t);
        const TgbEndereco& e = t.Sacado.Endereco;
        // In Qt, resize(0) keeps the allocated capacity where clear() would release it, so the
        // buffer is reused from title to title.
        endereco.resize(0);
        endereco.append(e.Rua).append(QLatin1Char(' ')).append(e.Numero).append(QLatin1Char(' ')).append(e.Complemento);
        LinhaCnab l;
        l << QLatin1Char('1') << CodigoInscricao400(t.Cedente.TipoInscricao);
        l.Z(t.Cedente.NumeroCPFCGC, 14).Z(c.CodigoAgencia, 4) << QLatin1StringView("00");
        // Account, digit, SeuNumero and NossoNumero land at columns 24-28, 29, 38-62 and 63-70,
        // the same places lerRetorno reads them from. The fixed blanks and zeros hold those
        // positions, so a changed width here shifts everything after it.
        l.Z(c.NumeroConta, 5).L(c.DigitoConta, 1).Brancos(8).L(t.SeuNumero, 25).Z(t.NossoNumero, 8).Zeros(13);
        l.Z(t.Carteira, 3).Brancos(21) << QLatin1Char('I') << comando;
        l.L(t.NumeroDocumento, 10).Data(t.DataVencimento, false).Centavos(t.ValorDocumento, 13);
        l.Z(c.Banco.Codigo(), 3) << QLatin1StringView("00000") << codigoEspecie(t.EspecieDocumento);
        l << (t.AceiteDocumento == adSim ? QLatin1Char('A') : QLatin1Char('N'));
        l.Data(t.DataDocumento, false).Brancos(4).Centavos(t.ValorMoraJuros, 13);
        // A zero value stands for no discount date and is written as six zeros, the same width as
        // a date.
        if (t.DataDesconto.value == 0)
            l.Zeros(6);
        else
            l.Data(t.DataDesconto, false);
        l.Centavos(t.ValorDesconto, 13).Centavos(t.ValorIOF, 13).Centavos(t.ValorAbatimento, 13);
        l << CodigoInscricao400(t.Sacado.TipoInscricao);
        l.Z(t.Sacado.NumeroCPFCGC, 14).L(t.Sacado.Nome, 30).Brancos(10).L(endereco, 40);   // EnderecoCnab
        l.L(e.Bairro, 12).Ajustado(e.CEP, 8, true, QLatin1Char('0'));                         // CepCnab
        // The header took number 1, so the title at index 0 is record 2. With these six digits the
        // detail ends at column 400.
        l.L(e.Cidade, 15).B(e.Estado, 2).Brancos(43).Numero(i + 2, 6);
        remessa << std::move(l).Texto();
    }
    // Here i equals the number of titles written. With three titles the details are 2, 3 and 4, i
    // is 3 and the trailer gets 000005.
    remessa << QLatin1Char('9') + QString(393, QLatin1Char(' ')) + Z(QString::number(i + 2), 6);
    return true;
}

bool lerRetorno(const QString& codigo, const QString& nome, TgbCobranca& cob, const LinhasCnab& retorno)
{
    // Emptied before any check, so a rejected file leaves no titles of an earlier one behind.
    cob.Titulos.Clear();
    // A single titulo is refilled for every record. Whatever the callback below does not assign
    // keeps its value from the record before, so a newly read field has to be set on each pass,
    // blank or not.
    TgbTitulo titulo(nullptr);
    // Has to come before the first use of retorno[0].
    if (retorno.isEmpty())
        throw core::Exception(QStringLiteral("O retorno está vazio. Não há dados para processar"));
    if (!retorno[0].startsWith(QLatin1String("02RETORNO01COBRANCA")))
        throw core::Exception(cob.NomeArquivo + QStringLiteral(" não é um arquivo de retorno de cobrança"));
    // mid counts from zero, while Texto, Data and Inteiro take first and last columns counted from
    // one: mid(76, 3) is columns 77-79, right after the holder's name at 47-76.
    if (retorno[0].mid(76, 3) != codigo)
        throw core::Exception(QStringLiteral("Este não é um retorno de cobrança do banco %1 - %2").arg(codigo, nome));
    const RegistroRetorno header(retorno[0], 1, 400);
    // The bank and the holder's name come from the header and are set once. They stay in titulo
    // for all the records that follow.
    titulo.Cedente.ContaBancaria.Banco.SetCodigo(codigo);
    titulo.Cedente.Nome = header.Texto(47, 76).trimmed();
    cob.DataArquivo = header.Data(95, 100, "data do arquivo");
    cob.NumeroArquivo = header.Inteiro(109, 113, "número do arquivo", true);
    LerRegistrosRetorno400(retorno, [&](const RegistroRetorno& l) {
        TgbCedente& ced = titulo.Cedente;
        ced.TipoInscricao = inscricaoRetorno(l.Texto(2, 3));
        ced.NumeroCPFCGC = l.Texto(4, 17);
        ced.ContaBancaria.CodigoAgencia = l.Texto(18, 21);
        ced.ContaBancaria.NumeroConta = l.Texto(24, 28);
        // Columns 24-28 serve both as account number and as CodigoCedente, and column 29 as the
        // digit of both, because FormatarBoleto prints the CodigoCedente pair.
        ced.CodigoCedente = l.Texto(24, 28);
        ced.ContaBancaria.DigitoConta = l.Texto(29, 29);
        ced.DigitoCodigoCedente = l.Texto(29, 29);
        titulo.SeuNumero = l.Texto(38, 62);
        titulo.NossoNumero = l.Texto(63, 70);
        titulo.Carteira = l.Texto(83, 85);
        titulo.OcorrenciaOriginal = l.Texto(109, 110);
        titulo.TipoOcorrencia = ocorrenciaRetorno(l.Inteiro(109, 110, "ocorrência"));
        LerValoresRetorno400(titulo, l);
        titulo.EspecieDocumento = especieRetorno(l, 174, 175);
        titulo.DataCredito = l.Data(296, 301, "data do crédito");
        titulo.Sacado.Nome = l.Texto(325, 354);
        // Only the payer's name is taken from the record, so the kind of registration is set to
        // tiOutro each time.
        titulo.Sacado.TipoInscricao = tiOutro;
        cob.Titulos.Add(titulo);
    });
    return true;
}

} // namespace

TgbClasseBanco Classe341ou653(const QString& codigo)
{
    // Any text other than exactly "341" gets the name and rules of the 653 branch, so the caller
    // must pass one of the two codes.
    const bool itau = codigo == QLatin1String("341");
    const QString nome = itau ? QStringLiteral("Banco Itaú S.A.") : QStringLiteral("Banco Indusval S. A. - Voiter");
    TgbClasseBanco c;
    c.Nome = QStringLiteral("TgbBanco") + codigo;
    // The name is captured by value because the function outlives this call. The same goes for
    // codigo and nome in the two CNAB functions at the end.
    c.GetNomeBanco = [nome] { return nome; };
    const auto conta = [](const TgbTitulo& t) -> const TgbContaBancaria& { return t.Cedente.ContaBancaria; };
    if (itau) {
        c.CalcularDigitoNossoNumero = [conta](const TgbTitulo& t) {
            // Runs over 20 digits: agência(4), conta(5), carteira(3), nosso número(8). The free
            // field carries them in another order, so both paths below rearrange them before
            // taking this digit.
            return DigitoModulo10(
                Juntar({Zp(conta(t).CodigoAgencia, 4), Zp(conta(t).NumeroConta, 5), Zp(t.Carteira, 3), Zp(t.NossoNumero, 8)}));
        };
        c.GetCampoLivreCodigoBarra = [conta](const TgbTitulo& t) -> TextoCurto {
            // carteira(3) nosso número(8) DAC, agência(4) conta(5) DAC, 000. Fields of digits that
            // fit, as they come, are laid in place.
            char16_t l[25];
            // Places 11 and 21 are left open for the two check digits. If one field does not fit
            // as it comes, the chain stops with l half filled, and the path below starts afresh
            // without using it.
            if (EscreverDigitosAjustados(l, t.Carteira, 3) && EscreverDigitosAjustados(l + 3, t.NossoNumero, 8)
                && EscreverDigitosAjustados(l + 12, conta(t).CodigoAgencia, 4) && EscreverDigitosAjustados(l + 16, conta(t).NumeroConta, 5)) {
                char16_t n[20];   // agência, conta, carteira, nosso número
                // Agência and conta lie at 12-20 of l, carteira and nosso número at 0-10. Copying
                // the 9 and then the 11 characters gives the order of the 20-digit rule.
                std::copy_n(l + 12, 9, n);
                std::copy_n(l, 11, n + 9);
                l[11] = Rotinas::DigitoModulo10De<20>(n);
                l[21] = Rotinas::DigitoModulo10De<9>(l + 12);
                l[22] = l[23] = l[24] = u'0';
                return TextoCurto(QStringView(l, 25));
            }
            // Any other is fitted (and a field too long named) in the order they always were:
            // agência, conta, nosso número, carteira.
            TextoCurto agenciaConta, nosso, carteira;
            agenciaConta.Ajustado(conta(t).CodigoAgencia, 4, false, QLatin1Char('0'));
            agenciaConta.Ajustado(conta(t).NumeroConta, 5, false, QLatin1Char('0'));
            nosso.Ajustado(t.NossoNumero, 8, false, QLatin1Char('0'));
            carteira.Ajustado(t.Carteira, 3, false, QLatin1Char('0'));
            const QString dacConta = DigitoModulo10(agenciaConta);   // first: a bad digit is named in these
            TextoCurto dacNosso;
            // The digit is taken over agência, conta, carteira, nosso número, while the field
            // itself begins with carteira and nosso número.
            dacNosso << agenciaConta << carteira << nosso;
            TextoCurto livre;
            livre << carteira << nosso << DigitoModulo10(dacNosso) << agenciaConta << dacConta << u"000";
            return livre;
        };
        c.FormatarBoleto = [conta](const TgbTitulo& t, QString& ag, QString& nn, QString& cart, QString& esp, QString& uso) {
            ag = Z(conta(t).CodigoAgencia, 4) + QLatin1Char('/') + Z(t.Cedente.CodigoCedente, 5) + QLatin1Char('-')
                 + t.Cedente.DigitoCodigoCedente;
            nn = Z(t.Carteira, 3) + QLatin1Char('/') + Z(t.NossoNumero, 8) + QLatin1Char('-') + t.CalcularDigitoNossoNumero();
            cart = Z(t.Carteira, 3);
            esp = QStringLiteral("DM");
            uso = conta(t).UsoBanco.trimmed();
        };
    } else {
        // Here the digit depends on nosso número alone, without agência, conta or carteira.
        c.CalcularDigitoNossoNumero = [](const TgbTitulo& t) { return DigitoModulo10(Juntar({Zp(t.NossoNumero, 8)})); };
        c.GetCampoLivreCodigoBarra = [](const TgbTitulo& t) -> TextoCurto {
            // The widths 5 + 8 + 8 + 4 fill the 25 places, with no check digit among them.
            return Juntar({u"30000", Zp(t.NossoNumero, 8), Zp(t.Cedente.CodigoEmpresaBanco, 8), u"0000"});
        };
        c.FormatarBoleto = [conta](const TgbTitulo& t, QString& ag, QString& nn, QString& cart, QString& esp, QString& uso) {
            ag = Z(conta(t).CodigoAgencia, 4) + QLatin1Char('/') + Z(t.Cedente.CodigoCedente, 9) + QLatin1Char('-')
                 + t.Cedente.DigitoCodigoCedente;
            // Nosso número is shown without its check digit, unlike in the 341 branch.
            nn = Z(t.NossoNumero, 8);
            cart = Z(t.Carteira, 3);
            esp = QStringLiteral("DM");
            uso = conta(t).UsoBanco.trimmed();
        };
    }
    c.GerarRemessa = [codigo, nome](TgbCobranca& cob, LinhasRemessa r) { return gerarRemessa(codigo, nome, cob, r); };
    c.LerRetorno = [codigo, nome](TgbCobranca& cob, const LinhasCnab& r) { return lerRetorno(codigo, nome, cob, r); };
    return c;
}

} // namespace boletos::gbcob
