#!/usr/bin/perl
# Writes a Palm OS database with Palm::PDB from a description on standard
# input, one item a line: "name TEXT", "type CODE", "creator CODE",
# "version N", "attributes NAME..." (as the module names them), and
# "record HEX" for each record in order.
# Usage: perl pdb_write.pl FILE < description
use strict;
use warnings;
use Palm::Raw;

my $file = shift or die "usage: pdb_write.pl FILE < description\n";
my $pdb = Palm::Raw->new({});
while (my $line = <STDIN>) {
    chomp $line;
    my ($key, $value) = split / /, $line, 2;
    $value //= '';
    if ($key eq 'record') {
        $pdb->append_Record({ id => 0, category => 0, attributes => {}, data => pack('H*', $value) });
    } elsif ($key eq 'attributes') {
        $pdb->{attributes}{$_} = 1 for split ' ', $value;
    } elsif ($key =~ /^(name|type|creator|version)$/) {
        $pdb->{$key} = $value;
    } else {
        die "pdb_write.pl: unknown line: $line\n";
    }
}
$pdb->Write($file) or die "pdb_write.pl: could not write $file\n";
