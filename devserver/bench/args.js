// The command line of a benchmark run by hand: `option('rounds', 3)` is the word after
// --rounds (the fallback when it is not given), `flag('no-data')` whether --no-data is.
const args = process.argv.slice(2);

export const option = (name, fallback) => {
  const i = args.indexOf(`--${name}`);
  return i >= 0 && i + 1 < args.length ? args[i + 1] : fallback;
};

export const flag = (name) => args.includes(`--${name}`);
