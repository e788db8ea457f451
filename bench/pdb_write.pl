#!/usr/bin/perl
# Writes a location database of COUNT 70-byte records with Palm::PDB, the
# peer that quilopack's writer is measured against.
# Usage: pdb_write.pl COUNT FILE
use strict;
use warnings;
use Palm::PDB;
use Palm::Raw;

my ($count, $file) = @ARGV;
my $pdb = Palm::Raw->new;
$pdb->{name} = "Bench";
$pdb->{type} = "Data";
$pdb->{creator} = "QuLo";
$pdb->{attributes}{backup} = 1;
for my $i (1 .. $count) {
    my $record = $pdb->append_Record;
    $record->{data} = pack("a18 a14 a14 a14 a6 C4", "Place $i", "38:53.862", "77:2.19", "17 m", "5", 1, 0, 0, 4);
}
$pdb->Write($file);
