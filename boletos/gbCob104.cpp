// Bank 104: boleto fields and the CNAB 240 and CNAB 400 remittance and return files.
#include <cmath>

#include "boletos/gbCob.h"
#include "core/Exceptions.h"

namespace boletos::gbcob {

namespace {

// Fills the function table of bank 104 and writes and reads its fixed-width remittance and return
// files. Classe104 hands out the entry points: writing picks the layout from LayoutArquivo, while
// reading picks it from the length of the first record. The writers take the file header from the
// first title and then walk the titles by index, and the readers check the headers before they
// fill titles record by record. Fields are placed purely by the order and width of the joined
// pieces, so a changed width shifts everything after it.
const QString nomeBanco = QStringLiteral("Caixa Econ. Federal");
const QString codigoBanco = QStringLiteral("104");

QString espacos(int n) { return QString(n, QLatin1Char(' ')); }
QString zeros(int n) { return QString(n, QLatin1Char('0')); }
QString cents(Currency v, int largura) { return ValorEmCentavos(v, largura).right(largura); }

// The code for any other kind of registration depends on the place: 9 for the payer in segment Q,
// 3 for the beneficiary in the two headers.
QString inscricao240(TTipoInscricao t, bool segmentoQ)
{
    if (t == tiPessoaFisica) return QStringLiteral("1");
    if (t == tiPessoaJuridica) return QStringLiteral("2");
    return segmentoQ ? QStringLiteral("9") : QStringLiteral("3");
}

// Shared by both remittance layouts. An occurrence without a code throws, which stops the whole
// file instead of leaving the title out.
QString codigoMovimento(const TgbTitulo& t)
{
    switch (t.TipoOcorrencia) {
    case toRemessaRegistrar: return QStringLiteral("01");
    case toRemessaBaixar: return QStringLiteral("02");
    case toRemessaConcederAbatimento: return QStringLiteral("04");
    case toRemessaCancelarAbatimento: return QStringLiteral("05");
    case toRemessaAlterarVencimento: return QStringLiteral("06");
    case toRemessaConcederDesconto: return QStringLiteral("07");
    case toRemessaCancelarDesconto: return QStringLiteral("08");
    case toRemessaProtestar: return QStringLiteral("09");
    case toRemessaCancelarInstrucaoProtesto: return QStringLiteral("10");
    case toRemessaDispensarJuros: case toRemessaAlterarNomeEnderecoSacado: return QStringLiteral("31");
    default:
        throw core::Exception(QStringLiteral("Ocorrência inválida em remessa - Nosso número: %1 / Seu número: %2")
                                  .arg(t.NossoNumero, t.SeuNumero));
    }
}

// A kind missing from the map becomes 99, so the two-character field is filled for every title.
// The printed boleto uses the letter codes of CodigoEspecie104 instead.
QString codigoEspecie240(TEspecieDocumento e)
{
    static const QMap<int, QString> codigos = {
        {edCheque, "01"}, {edDuplicataMercantil, "02"}, {edDuplicataMercantialIndicacao, "03"},
        {edDuplicataServico, "04"}, {edDuplicataServicoIndicacao, "05"}, {edDuplicataRural, "06"},
        {edLetraCambio, "07"}, {edNotaCreditoComercial, "08"}, {edNotaCreditoExportacao, "09"},
        {edNotaCreditoIndustrial, "10"}, {edNotaCreditoRural, "11"}, {edNotaPromissoria, "12"},
        {edNotaPromissoriaRural, "13"}, {edTriplicataMercantil, "14"}, {edTriplicataServico, "15"},
        {edNotaSeguro, "16"}, {edRecibo, "17"}, {edFatura, "18"}, {edNotaDebito, "19"},
        {edApoliceSeguro, "20"}, {edMensalidadeEscolar, "21"}, {edParcelaConsorcio, "22"}};
    return codigos.value(e, QStringLiteral("99"));
}

QString codigoEmissao(TEmissaoBoleto e)
{
    switch (e) {
    case ebBancoEmite: return QStringLiteral("11");
    case ebClienteEmite: return QStringLiteral("22");
    case ebBancoReemite: return QStringLiteral("41");
    case ebBancoNaoReemite: return QStringLiteral("52");
    }
    // Reached only by a value outside the four cases; it is then treated like ebClienteEmite.
    return QStringLiteral("22");
}

// A date value of 0 stands for no date and must become eight zeros, not a formatted calendar date.
QString data8OuZeros(core::TDateTime d) { return d.value == 0 ? zeros(8) : DataCnab(d, true); }

// Whole days from the due date to a later date, in a field of `largura` digits; a count that does
// not fit is refused rather than cut (120 days must not reach the bank as 20).
QString prazo(const TgbTitulo& t, core::TDateTime ate, int largura, const char* oque)
{
    // Each date loses its time of day before the subtraction, so calendar days are counted. A due
    // date of 45000.75 and a later date of 45003.25 give 3, where truncating the difference of 2.5
    // would give 2.
    const long dias = long(std::trunc(ate.value) - std::trunc(t.DataVencimento.value));
    const QString texto = QString::number(dias);
    // Callers pass only dates after the due date, so no minus sign takes up a place here. With
    // largura 2 the highest count accepted is 99.
    if (texto.size() > largura)
        throw core::Exception(QStringLiteral("Prazo de %1 de %2 dias não cabe no arquivo remessa (máximo %3) - Nosso número: %4")
                                  .arg(QString::fromUtf8(oque)).arg(dias).arg(QString(largura, QLatin1Char('9')), t.NossoNumero));
    return texto.rightJustified(largura, QLatin1Char('0'));
}

// Run on the first title before the header is written and again on each title, so one title of
// another bank stops the file. Z brings the code to three digits before the comparison.
void testaBanco240(const TgbTitulo& t)
{
    if (Z(t.Cedente.ContaBancaria.Banco.Codigo(), 3) != codigoBanco)
        throw core::Exception(QStringLiteral("O título (Nosso Número: %1) não pertence ao banco %2 (%3)")
                                  .arg(t.NossoNumero, codigoBanco, nomeBanco));
}

// Builds the 20-character account block used by both headers and by segment P: 5 + 1 + 12 + 1 plus
// a closing digit. That last digit is taken over agency and account together, without their own
// check digits.
QString contaCompleta(const TgbContaBancaria& c)
{
    return Z(c.CodigoAgencia, 5) + Z(c.DigitoAgencia, 1) + Z(c.NumeroConta, 12) + Z(c.DigitoConta, 1)
           + DigitoModulo11(Z(c.CodigoAgencia, 5) + Z(c.NumeroConta, 12));
}

// Writes the file header, the lot header, a P and a Q record for each title, the lot trailer and
// the file trailer, in that order. The trailer counts are derived from remessa.size(), so a record
// added or moved here changes them too.
bool gerarRemessaCNAB240(TgbCobranca& cob, LinhasRemessa& remessa)
{
    remessa.clear();
    // Must come before PrimeiroTituloRemessa, because both headers take their beneficiary from the
    // first title.
    if (!cob.TituloRemessa(0))
        throw core::Exception(QStringLiteral("Não há títulos para gerar remessa"));
    const TgbTitulo& p = cob.PrimeiroTituloRemessa();
    testaBanco240(p);
    const TgbContaBancaria& cp = p.Cedente.ContaBancaria;
    // The pieces add up to 240 characters. The '1' after the ten blanks lands at offset 142, where
    // the return reader expects a '2', so a remittance file is refused as a return.
    remessa << codigoBanco + QStringLiteral("0000") + QLatin1Char('0') + espacos(9)
                   + inscricao240(p.Cedente.TipoInscricao, false) + Z(p.Cedente.NumeroCPFCGC, 14)
                   + Z(p.Cedente.CodigoCedente, 16) + espacos(4) + contaCompleta(cp) + L(p.Cedente.Nome, 30)
                   + L(QStringLiteral("CAIXA ECONOMICA FEDERAL"), 30) + espacos(10) + QLatin1Char('1')
                   + DataCnab(cob.DataArquivo, true) + core::FormatDateTime(QStringLiteral("hhnnss"), cob.DataArquivo)
                   + Z(QString::number(cob.NumeroArquivo), 6) + QStringLiteral("030") + zeros(5) + espacos(20)
                   + (cob.TipoMovimento == tmRemessaTeste ? L(QStringLiteral("REMESSA-TESTE"), 20) : espacos(20))
                   + espacos(29);
    // The registration number is 15 wide here against 14 in the file header, which moves the later
    // fields one place on. File number and date end up in columns 184 to 191 and 192 to 199, the
    // same columns the return reader uses.
    remessa << codigoBanco + QStringLiteral("0001") + QStringLiteral("1R0100020") + QLatin1Char(' ')
                   + inscricao240(p.Cedente.TipoInscricao, false) + Z(p.Cedente.NumeroCPFCGC, 15)
                   + Z(p.Cedente.CodigoCedente, 16) + espacos(4) + contaCompleta(cp) + L(p.Cedente.Nome, 30)
                   + espacos(80) + Z(QString::number(cob.NumeroArquivo), 8) + DataCnab(cob.DataArquivo, true)
                   + espacos(8) + espacos(33);
    // TituloRemessa gives a null pointer past the last title, which ends the loop.
    for (int n = 0; const TgbTitulo* titulo = cob.TituloRemessa(n); ++n) {
        const TgbTitulo& t = *titulo;
        testaBanco240(t);
        // Worked out once so that P and Q of a title carry the same movement code, and before
        // either record is added.
        const QString movimento = codigoMovimento(t);
        // Without interest the record carries code 4 with a zeroed date and amount; the discount
        // below does the same with code 0. A leftover date on a title without an amount is
        // therefore not sent.
        const bool juros = t.ValorMoraJuros > Currency();
        const bool desconto = t.ValorDesconto > Currency();
        // Only a date after the due date counts, which also keeps the day count in prazo from
        // going negative. Protest 5 days after the due date is written as 105, and no protest as
        // 300; both are three characters wide.
        const bool protesto = t.DataProtesto > t.DataVencimento;
        // Works like protest but with a three-digit count: 60 days give 1060, and no write-off
        // gives 2000.
        const bool baixa = t.DataBaixa > t.DataVencimento;
        // Each title uses two sequence numbers, 2n + 1 for P and 2n + 2 for Q, so the third title
        // (n = 2) gets 5 and 6. The widths of this record add up to 240.
        remessa << codigoBanco + QStringLiteral("0001") + QLatin1Char('3') + Z(QString::number(2 * n + 1), 5)
                       + QLatin1Char('P') + QLatin1Char(' ') + movimento + contaCompleta(t.Cedente.ContaBancaria)
                       + espacos(9) + Z(t.NossoNumero, 11) + QStringLiteral("111") + codigoEmissao(t.EmissaoBoleto)
                       + Z(t.SeuNumero, 11) + espacos(4) + DataCnab(t.DataVencimento, true) + cents(t.ValorDocumento, 15)
                       + zeros(5) + QLatin1Char(' ') + codigoEspecie240(t.EspecieDocumento)
                       + (t.AceiteDocumento == adSim ? QLatin1Char('A') : QLatin1Char('N')) + DataCnab(t.DataDocumento, true)
                       + (juros ? QLatin1Char('1') : QLatin1Char('4')) + (juros ? data8OuZeros(t.DataMoraJuros) : zeros(8))
                       + (juros ? cents(t.ValorMoraJuros, 15) : zeros(15))
                       + (desconto ? QLatin1Char('1') : QLatin1Char('0')) + (desconto ? data8OuZeros(t.DataDesconto) : zeros(8))
                       + (desconto ? cents(t.ValorDesconto, 15) : zeros(15)) + cents(t.ValorIOF, 15)
                       + cents(t.ValorAbatimento, 15) + L(t.SeuNumero, 25)
                       + (protesto ? QLatin1Char('1') + prazo(t, t.DataProtesto, 2, "protesto") : QStringLiteral("300"))
                       + (baixa ? QLatin1Char('1') + prazo(t, t.DataBaixa, 3, "baixa") : QStringLiteral("2000"))
                       + QStringLiteral("09") + espacos(11);
        const TgbEndereco& e = t.Sacado.Endereco;
        // Repeats the lot prefix and movement of the P record and adds the payer. The other pieces
        // take 192 characters, which leaves 48 for EnderecoCnab and CepCnab together.
        remessa << codigoBanco + QStringLiteral("0001") + QLatin1Char('3') + Z(QString::number(2 * n + 2), 5)
                       + QLatin1Char('Q') + QLatin1Char(' ') + movimento + inscricao240(t.Sacado.TipoInscricao, true)
                       + Z(t.Sacado.NumeroCPFCGC, 15) + L(t.Sacado.Nome, 40) + EnderecoCnab(e) + L(e.Bairro, 15)
                       + CepCnab(e.CEP) + L(e.Cidade, 15) + B(e.Estado, 2) + QLatin1Char('0') + zeros(15) + espacos(71);
    }
    // The size is read before this line is appended. It counts the file header, which is outside
    // the lot, but not this trailer, which is inside, so the two cancel out. With 3 titles the
    // size is 8, and the lot holds 1 + 6 + 1 = 8 records.
    remessa << codigoBanco + QStringLiteral("0001") + QLatin1Char('5') + espacos(9)
                   + Z(QString::number(remessa.size()), 6) + zeros(6) + zeros(17) + espacos(23) + zeros(6) + zeros(17)
                   + espacos(31) + espacos(117);
    // The file total includes every line, so 1 is added for this trailer itself: 10 lines for 3
    // titles. The 000001 before it matches the single lot written above.
    remessa << codigoBanco + QStringLiteral("9999") + QLatin1Char('9') + espacos(9) + QStringLiteral("000001")
                   + Z(QString::number(remessa.size() + 1), 6) + espacos(6) + espacos(205);
    return true;
}

// Writes one header, one detail record for each title and one trailer, each 400 characters wide.
// Dates take six characters here, against eight in the 240 layout.
bool gerarRemessaCNAB400(TgbCobranca& cob, LinhasRemessa& remessa)
{
    remessa.clear();
    const TgbTitulo& p = cob.PrimeiroTituloRemessa();
    const TgbContaBancaria& cp = p.Cedente.ContaBancaria;
    remessa << QStringLiteral("01REMESSA01") + L(QStringLiteral("COBRANCA"), 15) + Z(cp.CodigoAgencia, 4)
                   + Z(cp.NumeroConta, 11) + L(cp.DigitoConta, 1) + espacos(4) + L(p.Cedente.Nome, 30)
                   + Z(cp.Banco.Codigo(), 3) + L(QStringLiteral("C ECON FEDERAL"), 15) + DataCnab(cob.DataArquivo, false)
                   + espacos(289) + Z(QString::number(cob.NumeroArquivo), 5) + QStringLiteral("000001");
    // Declared outside the loop because the trailer needs the final count. The header is record 1,
    // so title i is record i + 2; with 3 titles the details are 2 to 4 and the trailer is 5.
    int i = 0;
    for (; const TgbTitulo* titulo = cob.TituloRemessa(i); ++i) {
        const TgbTitulo& t = *titulo;
        const TgbContaBancaria& c = t.Cedente.ContaBancaria;
        if (Z(c.Banco.Codigo(), 3) != codigoBanco)
            throw core::Exception(QStringLiteral("Titulo não pertence ao banco %1 - %2").arg(codigoBanco, nomeBanco));
        const TgbEndereco& e = t.Sacado.Endereco;
        // Beneficiary and account come from each title here, not from the first one as in the
        // header. SeuNumero is written twice, 25 wide and again 10 wide.
        remessa << QLatin1Char('1') + CodigoInscricao400(t.Cedente.TipoInscricao) + Z(t.Cedente.NumeroCPFCGC, 14)
                       + Z(c.CodigoAgencia, 4) + Z(c.NumeroConta, 11) + L(c.DigitoConta, 1) + espacos(2)
                       + QStringLiteral("00") + L(t.SeuNumero, 25) + Z(t.NossoNumero, 10)
                       + Z(t.CalcularDigitoNossoNumero(), 1) + espacos(3)
                       + L(t.Instrucoes.toQStringList().join(QLatin1Char(' ')), 30) + Z(t.Carteira, 2)
                       + codigoMovimento(t) + L(t.SeuNumero, 10) + DataCnab(t.DataVencimento, false)
                       + cents(t.ValorDocumento, 13) + Z(c.Banco.Codigo(), 3) + zeros(5) + QStringLiteral("09N")
                       + DataCnab(t.DataDocumento, false) + espacos(4) + zeros(58)
                       + CodigoInscricao400(t.Sacado.TipoInscricao) + Z(t.Sacado.NumeroCPFCGC, 14)
                       + L(t.Sacado.Nome, 40) + EnderecoCnab(e) + L(e.Bairro, 12) + CepCnab(e.CEP) + L(e.Cidade, 15)
                       + B(e.Estado, 2) + zeros(16) + espacos(22) + QStringLiteral("0000") + QLatin1Char('1')
                       + Z(QString::number(i + 2), 6);
    }
    remessa << QLatin1Char('9') + espacos(393) + Z(QString::number(i + 2), 6);
    return true;
}

// The two codes are parameters because the layouts write them differently: 1 and 2 in the 240
// file, 01 and 02 in the 400 file. Any other text, blanks included, becomes tiOutro.
TTipoInscricao inscricao(const QString& campo, const char* fisica, const char* juridica)
{
    return campo == QLatin1String(fisica) ? tiPessoaFisica : campo == QLatin1String(juridica) ? tiPessoaJuridica : tiOutro;
}

// Codes not listed become toRetornoOutrasOcorrencias instead of stopping the import; the reader
// also stores the raw text in OcorrenciaOriginal, so the code stays visible.
TTipoOcorrencia ocorrencia240(int c)
{
    switch (c) {
    case 2: return toRetornoRegistroConfirmado;
    case 3: case 30: return toRetornoRegistroRecusado;
    case 6: case 17: return toRetornoLiquidado;
    case 9: return toRetornoBaixado;
    case 12: return toRetornoRecebimentoInstrucaoConcederAbatimento;
    case 13: return toRetornoRecebimentoInstrucaoCancelarAbatimento;
    case 14: return toRetornoRecebimentoInstrucaoAlterarVencimento;
    case 19: return toRetornoRecebimentoInstrucaoProtestar;
    case 20: return toRetornoRecebimentoInstrucaoSustarProtesto;
    case 23: return toRetornoEncaminhadoACartorio;
    case 24: return toRetornoRetiradoDeCartorio;
    case 25: return toRetornoProtestado;
    case 26: return toRetornoComandoRecusado;
    case 27: return toRetornoRecebimentoInstrucaoAlterarDados;
    case 28: return toRetornoDebitoTarifas;
    case 36: return toRetornoRecebimentoInstrucaoConcederDesconto;
    case 37: return toRetornoRecebimentoInstrucaoCancelarDesconto;
    case 43: return toRetornoProtestoOuSustacaoEstornado;
    case 44: return toRetornoBaixaOuLiquidacaoEstornada;
    case 45: return toRetornoDadosAlterados;
    default: return toRetornoOutrasOcorrencias;
    }
}

// Cannot be merged with ocorrencia240, since the same number has another meaning in each layout: 2
// is a confirmed registration there and a write-off here, and 6 is a payment there and a data
// change here.
TTipoOcorrencia ocorrencia400(int c)
{
    switch (c) {
    case 1: return toRetornoRegistroConfirmado;
    case 2: case 23: case 24: return toRetornoBaixado;
    case 3: return toRetornoAbatimentoConcedido;
    case 4: return toRetornoAbatimentoCancelado;
    case 5: return toRetornoVencimentoAlterado;
    case 6: case 7: case 8: case 9: case 10: case 11: case 12: case 30: return toRetornoDadosAlterados;
    case 20: return toRetornoTituloEmSer;
    case 21: case 22: return toRetornoLiquidado;
    case 25: return toRetornoProtestado;
    case 26: return toRetornoEncaminhadoACartorio;
    case 27: return toRetornoProtestoSustado;
    case 28: case 29: return toRetornoProtestoOuSustacaoEstornado;
    case 31: case 32: return toRetornoDebitoTarifas;
    case 33: return toRetornoBaixaOuLiquidacaoEstornada;
    case 99: return toRetornoRegistroRecusado;
    default: return toRetornoOutrasOcorrencias;
    }
}

// Common start of both readers. The title list is cleared before the checks, so a file refused
// here leaves no titles from an earlier import.
void iniciaLeitura(TgbCobranca& cob, const LinhasCnab& retorno, int tamanho)
{
    cob.Titulos.Clear();
    if (retorno.isEmpty())
        throw core::Exception(QStringLiteral("O retorno está vazio. Não há dados para processar"));
    // Only the first record is measured here. laOutro is set before the throw so that the caller
    // can still see that the layout was not recognised.
    if (retorno[0].size() != tamanho) {
        cob.LayoutArquivo = laOutro;
        throw core::Exception(QStringLiteral("Tamanho de registro diferente de %1 bytes. Tamanho = %2 bytes")
                                  .arg(tamanho).arg(retorno[0].size()));
    }
    cob.LayoutArquivo = tamanho == 240 ? laCNAB240 : laCNAB400;
}

bool lerRetornoCNAB240(TgbCobranca& cob, const LinhasCnab& retorno)
{
    iniciaLeitura(cob, retorno, 240);
    // One object is refilled for each T and U pair. The beneficiary data set from the header stays
    // in it for each title, while a field that the callback skipped would keep the value of the
    // previous pair.
    TgbTitulo titulo(nullptr);
    // mid counts offsets from 0, while the RegistroRetorno calls below take first and last column
    // counted from 1. Offset 142 here is column 143.
    const QString& h = retorno[0];
    if (h.mid(142, 1) != QLatin1String("2"))
        throw core::Exception(cob.NomeArquivo + QStringLiteral(" não é um arquivo de retorno de cobrança com layout CNAB240"));
    if (h.left(3) != codigoBanco)
        throw core::Exception(QStringLiteral("Este não é um retorno de cobrança do banco %1 - %2").arg(codigoBanco, nomeBanco));
    if (h.mid(7, 1) != QLatin1String("0"))
        throw core::Exception(QStringLiteral("Este não é um registro HEADER válido para arquivo de retorno de cobrança com layout CNAB240"));
    TgbCedente& ced = titulo.Cedente;
    ced.ContaBancaria.Banco.SetCodigo(codigoBanco);
    ced.TipoInscricao = inscricao(h.mid(17, 1), "1", "2");
    ced.NumeroCPFCGC = h.mid(18, 14);
    ced.CodigoCedente = h.mid(32, 16);
    ced.ContaBancaria.CodigoAgencia = h.mid(52, 5);
    ced.ContaBancaria.DigitoAgencia = h.mid(57, 1);
    ced.ContaBancaria.NumeroConta = h.mid(58, 12);
    ced.ContaBancaria.DigitoConta = h.mid(70, 1);
    ced.Nome = h.mid(72, 30).trimmed();
    // value(1) yields an empty string when there is no second line, so a file with only a header
    // fails this test and retorno[1] below is not reached.
    if (retorno.value(1).mid(8, 3) != QLatin1String("T01"))
        throw core::Exception(QStringLiteral("Este não é um lote de retorno de cobrança"));
    const RegistroRetorno lote(retorno[1], 2, 240);
    // Date and number of the file come from the lot header, not from the file header.
    cob.DataArquivo = lote.Data(192, 199, "data do arquivo");
    cob.NumeroArquivo = lote.Inteiro(184, 191, "número do arquivo", true);
    // Called with the two records that describe one title: T brings the identification, the payer
    // and the fee, U the other amounts and the credit date.
    LerRegistrosRetorno240(retorno, cob.Avisos, [&](const RegistroRetorno& t, const RegistroRetorno& u) {
        // The raw code is kept next to the mapped value because several codes share one mapping,
        // such as 6 and 17 for a payment.
        titulo.OcorrenciaOriginal = t.Texto(16, 17);
        titulo.TipoOcorrencia = ocorrencia240(t.Inteiro(16, 17, "ocorrência"));
        titulo.NossoNumero = t.Texto(47, 56);
        titulo.SeuNumero = t.Texto(59, 69);
        titulo.DataVencimento = t.Data(74, 81, "vencimento");
        titulo.ValorDocumento = t.Centavos(82, 96, "valor do título");
        titulo.Sacado.TipoInscricao = inscricao(t.Texto(133, 133), "1", "2");
        titulo.Sacado.NumeroCPFCGC = t.Texto(134, 148);
        titulo.Sacado.Nome = t.Texto(149, 188).trimmed();
        titulo.ValorDespesaCobranca = t.Centavos(199, 213, "tarifa de cobrança");
        titulo.MotivoRejeicaoComando = t.Texto(214, 223);
        titulo.ValorMoraJuros = u.Centavos(18, 32, "juros de mora");
        titulo.ValorDesconto = u.Centavos(33, 47, "desconto");
        titulo.ValorAbatimento = u.Centavos(48, 62, "abatimento");
        titulo.ValorIOF = u.Centavos(63, 77, "IOF");
        titulo.ValorOutrasDespesas = u.Centavos(108, 122, "outras despesas", true);
        titulo.ValorOutrosCreditos = u.Centavos(123, 137, "outros créditos", true);
        titulo.DataCredito = u.Data(146, 153, "data do crédito");
        cob.Titulos.Add(titulo);
    });
    return true;
}

bool lerRetornoCNAB400(TgbCobranca& cob, const LinhasCnab& retorno)
{
    iniciaLeitura(cob, retorno, 400);
    TgbTitulo titulo(nullptr);
    // A single comparison covers record type, direction, service and the word COBRANCA, as they
    // stand side by side at the start of the header.
    if (!retorno[0].startsWith(QLatin1String("02RETORNO01COBRANCA")))
        throw core::Exception(cob.NomeArquivo + QStringLiteral(" não é um arquivo de retorno de cobrança com layout CNAB400"));
    if (retorno[0].mid(76, 3) != codigoBanco)
        throw core::Exception(QStringLiteral("Este não é um retorno de cobrança do banco %1 - %2").arg(codigoBanco, nomeBanco));
    const RegistroRetorno h(retorno[0], 1, 400);
    titulo.Cedente.ContaBancaria.Banco.SetCodigo(codigoBanco);
    // Only the name and the bank code of the beneficiary come from the header; the rest is read
    // from each detail record.
    titulo.Cedente.Nome = h.Texto(47, 76).trimmed();
    cob.DataArquivo = h.Data(95, 100, "data do arquivo");
    cob.NumeroArquivo = h.Inteiro(390, 394, "número do arquivo", true);
    // Unlike the 240 reader, one record describes a whole title, and registration, agency and
    // account of the beneficiary are replaced each time.
    LerRegistrosRetorno400(retorno, [&](const RegistroRetorno& l) {
        TgbContaBancaria& c = titulo.Cedente.ContaBancaria;
        titulo.Cedente.TipoInscricao = inscricao(l.Texto(2, 3), "01", "02");
        titulo.Cedente.NumeroCPFCGC = l.Texto(4, 17);
        c.CodigoAgencia = l.Texto(18, 21);
        c.NumeroConta = l.Texto(22, 32);
        c.DigitoConta = l.Texto(33, 33);
        titulo.SeuNumero = l.Texto(38, 62);
        titulo.NossoNumero = l.Texto(63, 72);
        titulo.OcorrenciaOriginal = l.Texto(80, 82);
        titulo.MotivoRejeicaoComando = l.Texto(80, 82);
        // The code takes three columns and is compared as a number, so 021 becomes 21, a payment.
        titulo.TipoOcorrencia = ocorrencia400(l.Inteiro(80, 82, "ocorrência"));
        titulo.Carteira = l.Texto(107, 108);
        LerValoresRetorno400(titulo, l);
        titulo.DataCredito = l.Data(294, 299, "data do crédito");
        titulo.Sacado.Nome = l.Texto(325, 354);
        cob.Titulos.Add(titulo);
    });
    return true;
}

} // namespace

// Gives the letter code printed on the boleto. A kind missing from the map gives an empty string,
// not a substitute code.
QString CodigoEspecie104(TEspecieDocumento e)
{
    static const QMap<int, QString> codigos = {
        {edApoliceSeguro, "AP"}, {edCheque, "CH"}, {edDuplicataMercantil, "DM"}, {edDuplicataMercantialIndicacao, "DMI"},
        {edDuplicataRural, "DR"}, {edDuplicataServico, "DS"}, {edDuplicataServicoIndicacao, "DSI"}, {edFatura, "FAT"},
        {edLetraCambio, "LC"}, {edMensalidadeEscolar, "ME"}, {edNotaCreditoComercial, "NCC"},
        {edNotaCreditoExportacao, "NCE"}, {edNotaCreditoIndustrial, "NCI"}, {edNotaCreditoRural, "NCR"},
        {edNotaDebito, "ND"}, {edNotaPromissoria, "NP"}, {edNotaPromissoriaRural, "NPR"}, {edNotaSeguro, "NS"},
        {edParcelaConsorcio, "PC"}, {edRecibo, "RC"}, {edTriplicataMercantil, "TM"}, {edTriplicataServico, "TS"}};
    return codigos.value(e);
}

TgbClasseBanco Classe104()
{
    TgbClasseBanco c;
    c.Nome = QStringLiteral("TgbBanco104");
    c.GetNomeBanco = [] { return nomeBanco; };
    c.CalcularDigitoNossoNumero = [](const TgbTitulo& t) { return DigitoModulo11(Juntar({Zp(t.NossoNumero, 17)})); };
    c.GetCampoLivreCodigoBarra = [](const TgbTitulo& t) -> TextoCurto {
        // Both forms are 7 characters long: a 7-digit code alone, or a 6-digit code followed by
        // its check digit. The rest of the free field relies on this width.
        const TextoCurto b = t.Cedente.Cedente7posicoes ? Juntar({Zp(t.Cedente.CodigoCedente, 7)})
                                                        : Juntar({Zp(t.Cedente.CodigoCedente, 6), Zp(t.Cedente.DigitoCodigoCedente, 1)});
        // Must stay a named variable, since n is only a view into its characters.
        const TextoCurto nosso = Juntar({Zp(t.NossoNumero, 17)});
        const QStringView n = nosso;
        // The first two digits of the number are moved between its other blocks. 24123456789012345
        // is split as 123, 2, 456, 4, 789012345 behind the code. That makes 7 + 3 + 1 + 3 + 1 + 9
        // = 24 digits, and the check digit over all of them is the 25th.
        const TextoCurto campo = Juntar({b, n.mid(2, 3), n.mid(0, 1), n.mid(5, 3), n.mid(1, 1), n.mid(8, 9)});
        return Juntar({campo, DigitoModulo11(campo)});
    };
    c.FormatarBoleto = [](const TgbTitulo& t, QString& ag, QString& nn, QString& cart, QString& esp, QString& uso) {
        ag = Z(t.Cedente.ContaBancaria.CodigoAgencia, 4) + QLatin1Char('/')
             + Z(t.Cedente.CodigoCedente, t.Cedente.Cedente7posicoes ? 7 : 6) + QLatin1Char('-') + t.Cedente.DigitoCodigoCedente;
        nn = Z(t.NossoNumero, 17) + QLatin1Char('-') + t.CalcularDigitoNossoNumero();
        cart = L(t.Carteira, 2);
        esp = CodigoEspecie104(t.EspecieDocumento);
        uso = t.Cedente.ContaBancaria.UsoBanco.trimmed();
    };
    // Any layout other than the two known ones returns false without writing a line, while
    // problems in the titles are reported by exceptions.
    c.GerarRemessa = [](TgbCobranca& cob, LinhasRemessa remessa) {
        if (cob.LayoutArquivo == laCNAB240)
            return gerarRemessaCNAB240(cob, remessa);
        if (cob.LayoutArquivo == laCNAB400)
            return gerarRemessaCNAB400(cob, remessa);
        return false;
    };
    // The layout already set in cob is ignored; the length of the first record decides. The empty
    // test has to come first because retorno[0] is read right after it.
    c.LerRetorno = [](TgbCobranca& cob, const LinhasCnab& retorno) {
        if (retorno.isEmpty())
            throw core::Exception(QStringLiteral("O retorno está vazio. Não há dados para processar"));
        const int tamanho = int(retorno[0].size());
        if (tamanho == 240)
            return lerRetornoCNAB240(cob, retorno);
        if (tamanho == 400)
            return lerRetornoCNAB400(cob, retorno);
        cob.LayoutArquivo = laOutro;
        throw core::Exception(QStringLiteral("Tamanho de registro inválido: %1").arg(tamanho));
    };
    return c;
}

} // namespace boletos::gbcob
