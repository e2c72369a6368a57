// The HTML print page of a document: a whole page written into an invisible
// frame and printed by the web view. Every text from the model is escaped;
// pictures go in only as checked data URLs.

import {
  aTotaux,
  alignementCellule,
  alignementEntete,
  alignementTotal,
  densiteDe,
  fonctionSignataire,
  ligneFaitA,
  ligneSignataire,
  lignesMeta,
  orientationDe,
  styleCellule,
  styleEntete,
  verticalDe,
  type ModeleDocument,
} from './documentModel';
import { imagesApplicables } from './imageSources';
import { formatOrientation, pageProfile } from './pageProfiles';
import { PADDING_CSS, type AlignH, type CellStyle, type Density } from './tableAlign';
import { nombrePages } from './viewerLayout';

/** Escapes the four characters that could end a text or an attribute. */
export function echapperHtml(t: unknown): string {
  return String(t ?? '')
    .replace(/&/g, '&amp;')
    .replace(/</g, '&lt;')
    .replace(/>/g, '&gt;')
    .replace(/"/g, '&quot;');
}

function styleCelluleCss(h: AlignH, style: CellStyle | undefined, densite: Density): string {
  return `text-align:${h};vertical-align:${verticalDe(style)};padding:${PADDING_CSS[style?.pad ?? densite]}`;
}

function feuilleDeStyle(m: ModeleDocument, plusieursFeuilles: boolean): string {
  const o = orientationDe(m);
  const pageNum = plusieursFeuilles ? '@bottom-right{content:"Page " counter(page) " / " counter(pages);font:10.5px Inter,Arial,sans-serif;color:#5A6070}' : '';
  return [
    `@page{size:A4 ${o};margin:${pageProfile(o).margeCssMm}mm;${pageNum}}`,
    '*{box-sizing:border-box}',
    'body{font-family:Inter,Arial,sans-serif;color:#111318;background:#fff;margin:0;padding:0;-webkit-print-color-adjust:exact;print-color-adjust:exact}',
    '.bande{height:5px;background:linear-gradient(90deg,#1D3F91 0%,#1D3F91 74%,#E8A808 74%,#E8A808 100%);margin-bottom:10px}',
    '.hdr{display:grid;grid-template-columns:1fr auto 1fr;gap:14px;align-items:center;padding-bottom:12px;border-bottom:2px solid #1D3F91;margin-bottom:16px}',
    '.org{font-weight:800;color:#1D3F91;font-size:15px;overflow-wrap:anywhere}',
    '.ctr{text-align:center}',
    '.ctr img{max-height:54px;max-width:110px;object-fit:contain}',
    '.meta{text-align:right;font-size:11.5px;color:#334155;white-space:pre-line;overflow-wrap:anywhere}',
    'h1{text-align:center;font-size:16px;text-transform:uppercase;margin:0 0 14px;overflow-wrap:anywhere}',
    `table{width:100%;border-collapse:collapse;border:1pt solid #64748B;font-size:${o === 'landscape' ? 11 : 12}px;table-layout:auto}`,
    'thead{display:table-header-group}',
    'tr{break-inside:avoid;page-break-inside:avoid}',
    'th{background:#1D3F91;color:#fff;border:.75pt solid #93A8D8;overflow-wrap:anywhere;word-break:break-word}',
    'td{border:.75pt solid #94A3B8;overflow-wrap:anywhere;word-break:break-word}',
    'tbody tr:nth-child(even) td{background:#F8FAFC}',
    'tbody tr.tot td{background:#E4E7EC;font-weight:700}',
    '.sign{margin-top:24px;margin-left:auto;width:270px;text-align:center;font-size:12px;break-inside:avoid;page-break-inside:avoid;overflow-wrap:anywhere}',
    '.fonction{font-weight:700;margin-top:4px}',
    '.images{display:flex;justify-content:center;align-items:center;gap:12px;margin:8px}',
    '.images .sig{max-height:66px;max-width:130px;object-fit:contain}',
    '.images .cachet{max-height:76px;max-width:76px;object-fit:contain}',
    '.importee{font-size:10px;color:#64748B;font-style:italic}',
    '.manuscrit{color:#64748B;font-size:11px;margin:26px 0 34px}',
    '.signataire{font-weight:800;color:#1D3F91;margin-top:6px}',
    '.ftr{margin-top:20px;padding-top:8px;border-top:1px solid #CBD5E1;display:flex;justify-content:space-between;font-size:10.5px;color:#5A6070}',
  ].join('\n');
}

function tableau(m: ModeleDocument): string {
  if (m.entetes.length === 0) return '';
  const densite = densiteDe(m);
  const th = m.entetes
    .map((t, c) => `<th style="${styleCelluleCss(alignementEntete(m, c), styleEntete(m, c), densite)}">${echapperHtml(t)}</th>`)
    .join('');
  const corps = m.lignes.map(
    (ligne, i) =>
      '<tr>' +
      m.entetes.map((_, c) => `<td style="${styleCelluleCss(alignementCellule(m, i, c), styleCellule(m, i, c), densite)}">${echapperHtml(ligne[c] ?? '')}</td>`).join('') +
      '</tr>',
  );
  if (aTotaux(m)) {
    corps.push(
      '<tr class="tot">' +
        m.entetes.map((_, c) => `<td style="${styleCelluleCss(alignementTotal(m, c), undefined, densite)}">${echapperHtml(m.ligneTotaux[c] ?? '')}</td>`).join('') +
        '</tr>',
    );
  }
  return `<table><thead><tr>${th}</tr></thead><tbody>${corps.join('')}</tbody></table>`;
}

function signature(m: ModeleDocument): string {
  if (!m.signable) return '';
  const img = imagesApplicables(m.structure);
  const parts = [`<div>${echapperHtml(ligneFaitA(m))}</div>`, `<div class="fonction">${echapperHtml(fonctionSignataire(m))}</div>`];
  if (img.signature || img.cachet) {
    parts.push(
      '<div class="images">' +
        (img.signature ? `<img class="sig" alt="Signature" src="${img.signature}">` : '') +
        (img.cachet ? `<img class="cachet" alt="Cachet" src="${img.cachet}">` : '') +
        '</div><div class="importee">Signature importée</div>',
    );
  } else {
    parts.push('<div class="manuscrit">Signature et cachet</div>');
  }
  const signataire = ligneSignataire(m);
  if (signataire !== '') parts.push(`<div class="signataire">${echapperHtml(signataire)}</div>`);
  return `<div class="sign">${parts.join('')}</div>`;
}

/** The complete print page of a document. */
export function pageImpression(m: ModeleDocument): string {
  const o = orientationDe(m);
  const plusieursFeuilles = nombrePages(m.lignes.length, o) > 1;
  const logo = imagesApplicables(m.structure).logo;
  const pied = plusieursFeuilles ? formatOrientation(o) : `${formatOrientation(o)} · Page 1 / 1`;
  return (
    '<!DOCTYPE html><html lang="fr"><head><meta charset="utf-8">' +
    `<title>${echapperHtml(m.titre)}</title><style>${feuilleDeStyle(m, plusieursFeuilles)}</style></head><body>` +
    '<div class="bande"></div>' +
    '<div class="hdr">' +
    `<div class="org">${echapperHtml(m.structure.nomOrganisme)}</div>` +
    `<div class="ctr">${logo ? `<img alt="Logo" src="${logo}">` : ''}</div>` +
    `<div class="meta">${echapperHtml(lignesMeta(m).join('\n'))}</div>` +
    '</div>' +
    `<h1>${echapperHtml(m.titre.toLocaleUpperCase('fr-FR'))}</h1>` +
    tableau(m) +
    signature(m) +
    `<div class="ftr"><span></span><span>${pied}</span></div>` +
    '</body></html>'
  );
}
