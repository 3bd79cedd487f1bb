#!/usr/bin/env node
// Generates the committed C++ drawing data from Phosphor Icons (MIT).
//
//   cd tools/icons && npm install && node generate-icons.mjs
//
// Each table below maps our own ids to Phosphor icon names and is written to
// one C++ file. Every path is rewritten into a small subset of SVG path data
// that our parser reads: absolute M, L, C, Q and Z only, every subpath closed,
// numbers with at most 4 decimals and single spaces between them. Arcs become
// cubic curves, H/V become lines, S/T become full C/Q.
//
// Two tables: the tag icons (src/core/tagicons) and the UI symbols that stand
// in for the platform's symbol names (src/design). To add another, append an
// entry to TABLES with its own rows, weights and output file.

import { readFileSync, writeFileSync, copyFileSync, mkdirSync } from "node:fs";
import { dirname, join, resolve } from "node:path";
import { fileURLToPath } from "node:url";
import { createRequire } from "node:module";

const here = dirname(fileURLToPath(import.meta.url));
const repo = resolve(here, "../..");
const require = createRequire(import.meta.url);
// The package exports no package.json, so find its folder from the main entry.
const phosphorRoot = resolve(dirname(require.resolve("@phosphor-icons/core")), "..");

// Tag icons, in catalogue order: [our id, Phosphor icon name].
const TAG_ICONS = [
    // food-drinks
    ["food-drinks", "bowl-food"],
    ["groceries", "shopping-cart"],
    ["dining", "fork-knife"],
    ["cafe", "coffee"],
    ["bars", "martini"],
    ["beer", "beer-stein"],
    // home
    ["housing", "house"],
    ["utilities", "lightning"],
    ["internet", "wifi-high"],
    ["phone", "phone"],
    ["mobile-plan", "sim-card"],
    ["phone-calls", "phone-call"],
    ["furniture", "armchair"],
    ["cleaning-supplies", "spray-bottle"],
    ["repairs", "wrench"],
    ["renovation", "paint-roller"],
    // transport
    ["fuel", "gas-pump"],
    ["car", "car"],
    ["public-transport", "bus"],
    ["taxi", "taxi"],
    ["parking", "letter-circle-p"],
    ["flights", "airplane-tilt"],
    // health
    ["medical", "first-aid-kit"],
    ["pharmacy", "pill"],
    ["dental", "tooth"],
    ["fitness", "barbell"],
    ["personal-care", "hand-soap"],
    // shopping
    ["clothing", "t-shirt"],
    ["electronics", "laptop"],
    ["gifts", "gift"],
    // family
    ["kids", "baby"],
    ["pets", "paw-print"],
    ["education", "graduation-cap"],
    // leisure
    ["entertainment", "film-slate"],
    ["subscriptions", "repeat"],
    ["travel", "suitcase-rolling"],
    ["hobbies", "palette"],
    ["books", "book-open"],
    // finance
    ["insurance", "shield-check"],
    ["taxes", "receipt"],
    ["loans", "hand-coins"],
    ["savings", "piggy-bank"],
    ["investments", "trend-up"],
    ["banking", "bank"],
    ["charity", "hand-heart"],
    ["salary", "money"],
    // garden
    ["gardening", "plant"],
    ["flowers", "flower-tulip"],
    ["potted-plants", "potted-plant"],
    ["garden-tools", "shovel"],
    ["trees", "tree"],
    // services
    ["cleaning", "broom"],
    ["laundry", "washing-machine"],
    ["dry-cleaning", "coat-hanger"],
    ["post", "envelope"],
    ["moving", "truck"],
    ["legal", "scales"],
    ["locksmith", "key"],
    ["photography", "camera"],
    ["documents", "files"],
    // celebrations
    ["birthdays", "cake"],
    ["weddings", "heart"],
    ["parties", "confetti"],
    ["winter-holidays", "snowflake"],
    ["church", "church"],
    // work
    ["advertising", "megaphone"],
    ["office", "briefcase"],
    ["software", "code"],
    ["office-supplies", "paperclip"],
    ["printing", "printer"],
    ["accounting", "calculator"],
    // other
    ["other", "tag"],
];


// The platform symbol names the screens ask for, mapped to Phosphor icons:
// [symbol name, Phosphor icon name]. A name ending in ".fill" is drawn with the
// fill weight of its base name, so only base names are listed. There is no
// Apple logo in the set: that sign-in button shows its text with a neutral icon.
const UI_SYMBOLS = [
    // sections and navigation
    ["square.grid.2x2", "squares-four"],
    ["list.bullet.rectangle", "list-bullets"],
    ["list.bullet.below.rectangle", "rows"],
    ["chart.pie", "chart-pie"],
    ["chart.line.uptrend.xyaxis", "chart-line-up"],
    ["creditcard", "credit-card"],
    ["gauge.with.needle", "gauge"],
    ["bell", "bell"],
    ["bell.badge", "bell-ringing"],
    ["sidebar.trailing", "sidebar-simple"],
    ["chevron.down", "caret-down"],
    ["chevron.left", "caret-left"],
    ["chevron.right", "caret-right"],
    ["chevron.up.chevron.down", "caret-up-down"],
    ["line.3.horizontal.decrease.circle", "funnel"],
    ["magnifyingglass", "magnifying-glass"],
    ["sparkle.magnifyingglass", "sparkle"],
    // people
    ["person", "user"],
    ["person.2", "users"],
    ["person.badge.plus", "user-plus"],
    ["person.badge.minus", "user-minus"],
    ["person.badge.shield.checkmark", "user-check"],
    ["shield", "shield"],
    ["target", "target"],
    ["person.crop.circle", "user-circle"],
    ["person.crop.circle.badge.checkmark", "user-circle-check"],
    ["person.crop.circle.badge.xmark", "user-circle-minus"],
    ["person.wave.2", "hand-waving"],
    ["hand.raised", "hand"],
    // actions
    ["plus", "plus"],
    ["plus.circle", "plus-circle"],
    ["plus.square.on.square", "copy-simple"],
    ["minus.circle", "minus-circle"],
    ["xmark", "x"],
    ["xmark.circle", "x-circle"],
    ["checkmark", "check"],
    ["checkmark.circle", "check-circle"],
    ["checkmark.square", "check-square"],
    ["trash", "trash"],
    ["pencil", "pencil-simple"],
    ["pencil.circle", "pencil-circle"],
    ["doc.on.doc", "copy"],
    ["square.and.arrow.up", "export"],
    ["square.and.arrow.down", "download-simple"],
    ["tray", "tray"],
    ["tray.and.arrow.up", "tray-arrow-up"],
    ["paperplane", "paper-plane-tilt"],
    ["archivebox", "archive"],
    ["rectangle.portrait.and.arrow.right", "sign-out"],
    ["arrow.up.forward.square", "arrow-square-out"],
    ["arrow.up.forward.app", "arrow-square-out"],
    ["eye", "eye"],
    ["eye.slash", "eye-slash"],
    ["lock", "lock"],
    ["gearshape", "gear"],
    // arrows
    ["arrow.clockwise", "arrow-clockwise"],
    ["arrow.triangle.2.circlepath", "arrows-clockwise"],
    ["arrow.left.arrow.right", "arrows-left-right"],
    ["arrow.left.arrow.right.circle", "arrows-left-right"],
    ["arrow.up", "arrow-up"],
    ["arrow.down", "arrow-down"],
    ["arrow.left", "arrow-left"],
    ["arrow.right", "arrow-right"],
    ["arrow.up.right", "arrow-up-right"],
    ["arrow.down.left", "arrow-down-left"],
    ["arrow.down.circle", "arrow-circle-down"],
    ["arrow.uturn.left", "arrow-u-up-left"],
    ["arrow.uturn.up", "arrow-u-left-up"],
    ["arrow.uturn.right.square", "arrow-bend-up-right"],
    ["dollarsign.arrow.circlepath", "currency-circle-dollar"],
    // status
    ["exclamationmark.triangle", "warning"],
    ["exclamationmark.circle", "warning-circle"],
    ["exclamationmark.octagon", "warning-octagon"],
    ["info.circle", "info"],
    ["questionmark.circle", "question"],
    ["questionmark.bubble", "chat-circle-dots"],
    ["circle", "circle"],
    ["circle.slash", "prohibit"],
    ["circle.lefthalf.filled", "circle-half"],
    ["equal.circle", "equals"],
    ["star", "star"],
    ["sparkles", "sparkle"],
    ["lightbulb", "lightbulb"],
    ["text.alignleft", "text-align-left"],
    ["bolt", "lightning"],
    ["waveform.path.ecg", "heartbeat"],
    ["sun.max", "sun"],
    ["moon", "moon"],
    // things
    ["tag", "tag"],
    ["doc.text", "file-text"],
    ["doc.richtext", "article"],
    ["doc.text.viewfinder", "scan"],
    ["photo", "image"],
    ["photo.on.rectangle.angled", "images"],
    ["shippingbox", "package"],
    ["calendar", "calendar"],
    ["envelope", "envelope-simple"],
    ["envelope.badge", "envelope-simple-open"],
    ["paperclip", "paperclip"],
    ["mappin", "map-pin"],
    ["mappin.and.ellipse", "map-pin-area"],
    ["globe", "globe"],
    ["scalemass", "scales"],
];

const TABLES = [
    {
        rows: TAG_ICONS,
        weights: ["regular", "fill"],
        output: "src/core/tagicons/TagIconDrawings.cpp",
        include: "core/tagicons/TagIconDrawings.h",
        struct: "TagIconDrawing",
        array: "tagIconDrawingTable",
        accessor: "tagIconDrawings",
        licence: "src/core/tagicons/PHOSPHOR-LICENSE.txt",
    },
    {
        rows: UI_SYMBOLS,
        weights: ["regular", "fill"],
        output: "src/design/symbols/SymbolDrawings.cpp",
        include: "design/symbols/SymbolDrawings.h",
        struct: "SymbolDrawing",
        array: "symbolDrawingTable",
        accessor: "symbolDrawings",
        licence: "src/design/symbols/PHOSPHOR-LICENSE.txt",
    },
];

// ---------------------------------------------------------------------------
// SVG path data parsing

function tokenize(d) {
    const tokens = [];
    const re = /([MmLlHhVvCcSsQqTtAaZz])|(-?(?:\d+\.?\d*|\.\d+)(?:[eE][-+]?\d+)?)|([\s,]+)|(\+)/y;
    let m;
    while (re.lastIndex < d.length) {
        const at = re.lastIndex;
        m = re.exec(d);
        if (!m) throw new Error(`bad path data at ${at}: ${d.slice(at, at + 20)}`);
        if (m[1]) tokens.push({ cmd: m[1] });
        else if (m[2]) tokens.push({ num: m[2] });
    }
    return tokens;
}

// Arc flags may be written without separators ("a8 8 0 0116 0"), so a flag
// takes only its first digit.
function takeFlag(tokens, i) {
    const t = tokens[i];
    if (t === undefined || t.num === undefined) throw new Error("arc flag expected");
    if (t.num.length > 1) {
        tokens.splice(i + 1, 0, { num: t.num.slice(1) });
        t.num = t.num[0];
    }
    return Number(t.num);
}

const ARITY = { M: 2, L: 2, H: 1, V: 1, C: 6, S: 4, Q: 4, T: 2, A: 7, Z: 0 };

// Returns a list of absolute segments: {op: 'M'|'L'|'C'|'Q'|'Z', pts: [x, y, ...]}.
function toAbsolute(d) {
    const tokens = tokenize(d);
    const out = [];
    let i = 0;
    let cx = 0, cy = 0, sx = 0, sy = 0;
    let lastC = null, lastQ = null; // reflected control points for S and T
    let cmd = null;
    while (i < tokens.length) {
        if (tokens[i].cmd) cmd = tokens[i++].cmd;
        else if (cmd === null) throw new Error("path data must start with a command");
        const up = cmd.toUpperCase();
        const rel = cmd !== up;
        if (up === "Z") {
            out.push({ op: "Z", pts: [] });
            cx = sx; cy = sy;
            lastC = lastQ = null;
            continue;
        }
        const n = ARITY[up];
        const v = [];
        for (let k = 0; k < n; k++) {
            if (up === "A" && (k === 3 || k === 4)) v.push(takeFlag(tokens, i++));
            else {
                const t = tokens[i++];
                if (t === undefined || t.num === undefined) throw new Error(`number expected after ${cmd}`);
                v.push(Number(t.num));
            }
        }
        const ox = rel ? cx : 0, oy = rel ? cy : 0;
        let nextC = null, nextQ = null;
        switch (up) {
        case "M":
            cx = v[0] + ox; cy = v[1] + oy; sx = cx; sy = cy;
            out.push({ op: "M", pts: [cx, cy] });
            cmd = rel ? "l" : "L"; // further pairs are lines
            break;
        case "L":
            cx = v[0] + ox; cy = v[1] + oy;
            out.push({ op: "L", pts: [cx, cy] });
            break;
        case "H":
            cx = v[0] + ox;
            out.push({ op: "L", pts: [cx, cy] });
            break;
        case "V":
            cy = v[0] + oy;
            out.push({ op: "L", pts: [cx, cy] });
            break;
        case "C": {
            const p = [v[0] + ox, v[1] + oy, v[2] + ox, v[3] + oy, v[4] + ox, v[5] + oy];
            out.push({ op: "C", pts: p });
            nextC = [p[2], p[3]];
            cx = p[4]; cy = p[5];
            break;
        }
        case "S": {
            const c1 = lastC ? [2 * cx - lastC[0], 2 * cy - lastC[1]] : [cx, cy];
            const p = [c1[0], c1[1], v[0] + ox, v[1] + oy, v[2] + ox, v[3] + oy];
            out.push({ op: "C", pts: p });
            nextC = [p[2], p[3]];
            cx = p[4]; cy = p[5];
            break;
        }
        case "Q": {
            const p = [v[0] + ox, v[1] + oy, v[2] + ox, v[3] + oy];
            out.push({ op: "Q", pts: p });
            nextQ = [p[0], p[1]];
            cx = p[2]; cy = p[3];
            break;
        }
        case "T": {
            const c = lastQ ? [2 * cx - lastQ[0], 2 * cy - lastQ[1]] : [cx, cy];
            const p = [c[0], c[1], v[0] + ox, v[1] + oy];
            out.push({ op: "Q", pts: p });
            nextQ = c;
            cx = p[2]; cy = p[3];
            break;
        }
        case "A": {
            const x = v[5] + ox, y = v[6] + oy;
            for (const seg of arcToCubics(cx, cy, v[0], v[1], v[2], v[3], v[4], x, y)) out.push(seg);
            cx = x; cy = y;
            break;
        }
        }
        lastC = nextC;
        lastQ = nextQ;
    }
    return out;
}

// Endpoint arc to cubic Béziers (SVG implementation notes, F.6.5), split into
// pieces of at most 90 degrees.
function arcToCubics(x1, y1, rx, ry, angleDeg, largeArc, sweep, x2, y2) {
    if (x1 === x2 && y1 === y2) return [];
    rx = Math.abs(rx); ry = Math.abs(ry);
    if (rx === 0 || ry === 0) return [{ op: "L", pts: [x2, y2] }];
    const phi = (angleDeg * Math.PI) / 180;
    const cosPhi = Math.cos(phi), sinPhi = Math.sin(phi);
    const dx = (x1 - x2) / 2, dy = (y1 - y2) / 2;
    const x1p = cosPhi * dx + sinPhi * dy;
    const y1p = -sinPhi * dx + cosPhi * dy;
    const lambda = (x1p * x1p) / (rx * rx) + (y1p * y1p) / (ry * ry);
    if (lambda > 1) { const s = Math.sqrt(lambda); rx *= s; ry *= s; }
    const num = rx * rx * ry * ry - rx * rx * y1p * y1p - ry * ry * x1p * x1p;
    const den = rx * rx * y1p * y1p + ry * ry * x1p * x1p;
    let coef = Math.sqrt(Math.max(0, num / den));
    if (largeArc === sweep) coef = -coef;
    const cxp = (coef * rx * y1p) / ry;
    const cyp = (-coef * ry * x1p) / rx;
    const centerX = cosPhi * cxp - sinPhi * cyp + (x1 + x2) / 2;
    const centerY = sinPhi * cxp + cosPhi * cyp + (y1 + y2) / 2;
    const angle = (ux, uy, vx, vy) => {
        const a = Math.atan2(ux * vy - uy * vx, ux * vx + uy * vy);
        return a;
    };
    const theta1 = angle(1, 0, (x1p - cxp) / rx, (y1p - cyp) / ry);
    let delta = angle((x1p - cxp) / rx, (y1p - cyp) / ry, (-x1p - cxp) / rx, (-y1p - cyp) / ry);
    if (!sweep && delta > 0) delta -= 2 * Math.PI;
    if (sweep && delta < 0) delta += 2 * Math.PI;
    const pieces = Math.max(1, Math.ceil(Math.abs(delta) / (Math.PI / 2) - 1e-9));
    const step = delta / pieces;
    const k = (4 / 3) * Math.tan(step / 4);
    const point = (t) => {
        const ct = Math.cos(t), st = Math.sin(t);
        return [
            centerX + rx * ct * cosPhi - ry * st * sinPhi,
            centerY + rx * ct * sinPhi + ry * st * cosPhi,
            -rx * st * cosPhi - ry * ct * sinPhi, // derivative
            -rx * st * sinPhi + ry * ct * cosPhi,
        ];
    };
    const segs = [];
    let t = theta1;
    for (let p = 0; p < pieces; p++) {
        const a = point(t), b = point(t + step);
        const end = p === pieces - 1 ? [x2, y2] : [b[0], b[1]];
        segs.push({
            op: "C",
            pts: [a[0] + k * a[2], a[1] + k * a[3], b[0] - k * b[2], b[1] - k * b[3], end[0], end[1]],
        });
        t += step;
    }
    return segs;
}

// Drops empty subpaths and closes every open one.
function closeSubpaths(segs) {
    const out = [];
    let open = false; // a subpath with drawing has been started and not closed
    let pendingMove = null;
    for (const s of segs) {
        if (s.op === "M") {
            if (open) out.push({ op: "Z", pts: [] });
            open = false;
            pendingMove = s;
            continue;
        }
        if (s.op === "Z") {
            if (open) out.push(s);
            open = false;
            // Drawing after Z starts again at the subpath's start.
            continue;
        }
        if (!open) {
            if (!pendingMove) throw new Error("drawing without a start point");
            out.push(pendingMove);
            open = true;
        }
        out.push(s);
    }
    if (open) out.push({ op: "Z", pts: [] });
    return out;
}

function formatNumber(x) {
    let s = (Math.round(x * 10000) / 10000).toFixed(4);
    s = s.replace(/\.?0+$/, "");
    if (s === "-0" || s === "") s = "0";
    return s;
}

function writePath(segs) {
    return segs.map((s) => s.op + s.pts.map(formatNumber).join(" ")).join("");
}

export function convert(d) {
    const segs = closeSubpaths(toAbsolute(d));
    return writePath(segs);
}

// The grammar our parser accepts; the output is checked against it.
const GRAMMAR = /^(M-?\d+(\.\d{1,4})? -?\d+(\.\d{1,4})?((L|Q|C)(-?\d+(\.\d{1,4})?)( -?\d+(\.\d{1,4})?)*)*Z)+$/;

function readIcon(name, weight) {
    const file = join(phosphorRoot, "assets", weight, weight === "regular" ? `${name}.svg` : `${name}-${weight}.svg`);
    const svg = readFileSync(file, "utf8");
    const paths = [...svg.matchAll(/<path[^>]*\sd="([^"]*)"/g)].map((m) => m[1]);
    if (paths.length === 0) throw new Error(`${file}: no path`);
    if (/<(circle|rect|line|polyline|polygon|ellipse)\b/.test(svg)) throw new Error(`${file}: shapes other than paths`);
    if (!svg.includes('viewBox="0 0 256 256"')) throw new Error(`${file}: unexpected view box`);
    const out = paths.map(convert).join("");
    if (!GRAMMAR.test(out)) throw new Error(`${file}: output does not fit the path grammar`);
    return out;
}

function cppString(text) {
    // Path data holds only letters, digits, '.', '-' and spaces; split long
    // texts over lines with adjacent literals.
    const parts = [];
    for (let i = 0; i < text.length; i += 100) parts.push(`"${text.slice(i, i + 100)}"`);
    return parts.join("\n        ");
}

function generate(table) {
    const ids = new Set();
    const rows = table.rows.map(([id, icon]) => {
        if (ids.has(id)) throw new Error(`duplicate id ${id}`);
        ids.add(id);
        const drawings = table.weights.map((w) => readIcon(icon, w));
        return { id, icon, drawings };
    });
    const version = JSON.parse(readFileSync(join(phosphorRoot, "package.json"), "utf8")).version;
    let cpp = `// Generated by tools/icons/generate-icons.mjs from @phosphor-icons/core ${version}.\n`;
    cpp += "// Do not edit by hand. The drawings are Phosphor Icons, MIT licence (see PHOSPHOR-LICENSE.txt).\n";
    cpp += "// clang-format off\n\n";
    cpp += `#include "${table.include}"\n\n`;
    cpp += "namespace pennafor {\n\nnamespace {\n\n";
    cpp += `const ${table.struct} ${table.array}[] = {\n`;
    for (const r of rows) {
        cpp += `    // ${r.icon}\n    {"${r.id}",\n`;
        cpp += r.drawings.map((d) => `        ${cppString(d)}`).join(",\n");
        cpp += "},\n";
    }
    cpp += "};\n\n} // namespace\n\n";
    cpp += `std::span<const ${table.struct}> ${table.accessor}()\n{\n    return ${table.array};\n}\n\n`;
    cpp += "} // namespace pennafor\n";
    mkdirSync(dirname(join(repo, table.output)), { recursive: true });
    writeFileSync(join(repo, table.output), cpp);
    mkdirSync(dirname(join(repo, table.licence)), { recursive: true });
    copyFileSync(join(phosphorRoot, "LICENSE"), join(repo, table.licence));
    const subpaths = rows.reduce((n, r) => n + r.drawings.reduce((m, d) => m + d.split("Z").length - 1, 0), 0);
    console.log(`${table.output}: ${rows.length} ids, ${subpaths} subpaths`);
}

if (process.argv[1] === fileURLToPath(import.meta.url)) {
    for (const table of TABLES) generate(table);
}
